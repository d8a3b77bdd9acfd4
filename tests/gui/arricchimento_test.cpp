// The main window's country enrichment, field review, normalisation phases,
// satellite checker and distance calculator, driven as an operator would.
#include "ambiente_finestra.h"
#include "config.h"
#include "gui/theme_manager.h"
#include "support/fake_rig_control.h"
#include "gui/add_qso_window.h"
#include "gui/dialogs/calcolatore_distanza.h"
#include "platform/clock.h"
#include "platform/pianificatore.h"
#include "gui/dialogs/completa_campi.h"
#include "gui/dialogs/conferma_campi.h"
#include "gui/dialogs/dottore_sat_dialog.h"
#include "utils/distanza.h"
#include "utils/qso_da_fuori.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <cmath>

using namespace zok;
using namespace zok::test;

namespace {

QsoPtr rec(std::initializer_list<std::pair<QString, QString>> c) { return nuovo_qso(c); }

// Runs `f` on the first visible window of type D once the event loop of a
// modal window is running.
template <class D>
void quando_aperto(std::function<void(D*)> f) {
    auto prova = std::make_shared<std::function<void(int)>>();
    // Held by the pending timer only, so it goes with the last try.
    const std::weak_ptr<std::function<void(int)>> se_stesso = prova;
    *prova = [f, se_stesso](int tentativi) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<D*>(w); d && d->isVisible()) {
                f(d);
                return;
            }
        for (QWidget* w : QApplication::allWidgets())
            if (auto* d = qobject_cast<D*>(w); d && d->isVisible()) {
                f(d);
                return;
            }
        if (auto p = se_stesso.lock(); p && tentativi > 0) QTimer::singleShot(10, [p, tentativi] { (*p)(tentativi - 1); });
    };
    QTimer::singleShot(0, [prova] { (*prova)(200); });
}

void clic_riga(QTableView* t, int riga) {
    const QRect r = t->visualRect(t->model()->index(riga, 1));
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, r.center());
}

}  // namespace

TEST(ArricchimentoFinestra, CommandEmptyLogWarns) {
    AmbienteFinestra a;
    imposta_lingua("it");
    a.app.deduci_country_da_nominativo();
    ASSERT_EQ(a.prompt.conta("avviso"), 1);
    EXPECT_EQ(a.prompt.ultima("avviso")->testo, "Carica prima un file ADIF.");
}

TEST(ArricchimentoFinestra, CommandOnFilteredViewSetsTheMark) {
    AmbienteFinestra a;
    imposta_lingua("it");
    a.app.qsos_caricati = {rec({{"call", "IK2ABC"}}), rec({{"call", "DL1ABC"}}), rec({{"call", "QQ1X"}})};
    a.app.qsos_filtrati = {a.app.qsos_caricati[0], a.app.qsos_caricati[2]};
    a.app._filtro_attivo = true;
    a.app._log_modificato = false;
    a.app.deduci_country_da_nominativo();
    EXPECT_EQ(a.app.qsos_caricati[0]->get(u"country"), "Italy");
    EXPECT_FALSE(a.app.qsos_caricati[1]->contiene(u"country"));
    EXPECT_TRUE(a.app._log_modificato);
    ASSERT_EQ(a.prompt.conta("info"), 1);
    EXPECT_EQ(a.prompt.ultima("info")->titolo, "Deduci Country da nominativo");
    EXPECT_TRUE(a.prompt.ultima("info")->testo.startsWith("Country compilato per 1 QSO.\n\n1 QSO non risolti"));

    // nothing filled: the mark stays as it was
    a.app._log_modificato = false;
    a.app.deduci_country_da_nominativo();
    EXPECT_FALSE(a.app._log_modificato);
}

TEST(ArricchimentoFinestra, OutsideQsosGetCountryThroughTheSeam) {
    AmbienteFinestra a;
    QsoList log, filtrati;
    bool mod = false;
    aggiungi_qso_da_fuori(log, filtrati, mod, rec({{"call", "ES1AB"}, {"qso_date", "20240101"}}));
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0]->get(u"country"), "Estonia");
    EXPECT_EQ(log[0]->get(u"dxcc"), "052");
    EXPECT_EQ(log[0]->get(u"cont"), "EU");
}

TEST(ArricchimentoFinestra, ReviewWithoutRowsOpensNothing) {
    AmbienteFinestra a;
    EXPECT_EQ(a.app._conferma_campi({rec({{"call", "IK2ABC"}, {"country", "Italy"}})}), 0);
    EXPECT_EQ(a.app._conferma_campi({}), 0);
}

TEST(ArricchimentoFinestra, ReviewClicksAllNoneAndApply) {
    AmbienteFinestra a;
    imposta_lingua("it");
    QsoList l{rec({{"call", "IK2ABC"}}), rec({{"call", "QQ1X"}, {"gridsquare", "JN45"}}), rec({{"call", "QQ2X"}})};
    QStringList conteggi;
    quando_aperto<ConfermaCampiDialog>([&](ConfermaCampiDialog* d) {
        salva_png(d, "conferma_campi.png");
        EXPECT_EQ(d->windowTitle(), "Conferma campi dedotti");
        EXPECT_EQ(d->tabella->model()->rowCount(), 3);
        EXPECT_EQ(d->tabella->model()->index(2, 0).data().toString(), "☐");
        conteggi << d->lbl_conteggio->text();
        clic_riga(d->tabella, 0);  // unticks
        conteggi << d->lbl_conteggio->text();
        clic_riga(d->tabella, 2);  // unresolved: nothing
        EXPECT_FALSE(d->righe()[2].inclusa);
        d->btn_nessuno->click();
        conteggi << d->lbl_conteggio->text();
        d->btn_tutti->click();
        conteggi << d->lbl_conteggio->text();
        EXPECT_FALSE(d->righe()[2].inclusa);
        EXPECT_EQ(d->tabella->model()->index(0, 0).data().toString(), "☑");
        d->btn_applica->click();
    });
    EXPECT_EQ(a.app._conferma_campi(l), 2);
    EXPECT_EQ(conteggi, (QStringList{"2 / 2 selezionati", "1 / 2 selezionati", "0 / 2 selezionati", "2 / 2 selezionati"}));
    EXPECT_EQ(l[0]->get(u"country"), "Italy");
    EXPECT_EQ(l[1]->get(u"cont"), "EU");
    EXPECT_FALSE(l[1]->contiene(u"country"));
    EXPECT_FALSE(l[2]->contiene(u"cont"));
}

TEST(ArricchimentoFinestra, ReviewCloseWritesNothing) {
    AmbienteFinestra a;
    QsoList l{rec({{"call", "IK2ABC"}})};
    quando_aperto<ConfermaCampiDialog>([](ConfermaCampiDialog* d) { d->btn_chiudi->click(); });
    EXPECT_EQ(a.app._conferma_campi(l), 0);
    EXPECT_FALSE(l[0]->contiene(u"country"));
}

TEST(ArricchimentoFinestra, RowEditorPicksAndEmpties) {
    AmbienteFinestra a;
    imposta_lingua("it");
    QsoList l{rec({{"call", "QQ2X"}}), rec({{"call", "IK2ABC"}})};
    quando_aperto<ConfermaCampiDialog>([&](ConfermaCampiDialog* d) {
        d->prima_di_modifica = [](ModificaCampiDialog& e) {
            EXPECT_EQ(e.windowTitle(), "Modifica campi");
            EXPECT_EQ(e.cerca->text(), "");  // "?" is not put in the search entry
            QTest::keyClicks(e.cerca, "georg");
            EXPECT_GE(e.lista->count(), 1);
            for (int i = 0; i < e.lista->count(); ++i) EXPECT_TRUE(e.lista->item(i)->text().toLower().contains("georg"));
            e.lista->setCurrentRow(0);
            EXPECT_EQ(e.cerca->text(), "Georgia");
            EXPECT_EQ(e.dxcc->text(), "75");
            EXPECT_EQ(e.cont->text(), "AS");
            return true;
        };
        d->modifica(0);
        EXPECT_TRUE(d->righe()[0].risolta && d->righe()[0].inclusa);
        EXPECT_EQ(d->tabella->model()->index(0, 3).data().toString(), "Georgia");
        // the deduced row starts with its country in the search entry; Cancel changes nothing
        d->prima_di_modifica = [](ModificaCampiDialog& e) {
            EXPECT_EQ(e.cerca->text(), "Italy");
            e.cerca->clear();
            return false;
        };
        d->modifica(1);
        EXPECT_EQ(d->righe()[1].country, "Italy");
        d->btn_applica->click();
    });
    EXPECT_EQ(a.app._conferma_campi(l), 2);
    EXPECT_EQ(l[0]->get(u"dxcc"), "75");
    EXPECT_EQ(l[1]->get(u"dxcc"), "248");
}

TEST(ArricchimentoFinestra, ImportReviewSeamInstalled) {
    AmbienteFinestra a;
    a.app._installa_lanciatori();  // the environment leaves the review out
    QsoList l{rec({{"call", "IK2ABC"}})};
    quando_aperto<ConfermaCampiDialog>([](ConfermaCampiDialog* d) { d->btn_applica->click(); });
    EXPECT_EQ(a.app._conferma_campi_import(l), 1);
}

TEST(ArricchimentoFinestra, Phase2WithoutAbsentFields) {
    AmbienteFinestra a;
    imposta_lingua("it");
    QSet<QString> tutti;
    for (const CampoSchema& s : SCHEMA) tutti.insert(QString::fromLatin1(s.nome).toLower());
    QsoList l{rec({{"call", "A"}})};
    int fatti = 0;
    a.app._normalizza_fase2_dialogo(l, tutti, 3, &a.app, [&] { ++fatti; }, 0, true, {});
    EXPECT_EQ(fatti, 1);
    EXPECT_EQ(a.prompt.domande.size(), 0);
    a.app._normalizza_fase2_dialogo(l, tutti, 3, &a.app, [&] { ++fatti; }, 2, true, {"country"});
    EXPECT_EQ(fatti, 2);
    ASSERT_EQ(a.prompt.conta("info"), 1);
    EXPECT_EQ(a.prompt.ultima("info")->titolo, "Completato");
    const QString t = a.prompt.ultima("info")->testo;
    EXPECT_TRUE(t.startsWith("⚠ Attenzione: il campo COUNTRY"));
    EXPECT_TRUE(t.contains("\nBanda satellite corretta: 2 QSO\nLog completato: 3 campi sistemati automaticamente su 1 QSO."));
}

TEST(ArricchimentoFinestra, Phase2DialogApplyCloseAndFrame) {
    AmbienteFinestra a;
    imposta_lingua("it");
    a.app.entry_owner->setText(" ik2abc ");
    a.app.entry_details->setText("Mario / JN45AB");
    QsoList l;
    for (int i = 0; i < 10; ++i) l << rec({{"call", QString("C%1").arg(i)}});
    const QSet<QString> campi{"call", "freq", "band"};
    auto dialogo = [&] { return a.app.findChild<CompletaCampiDialog*>("completa_campi"); };

    // the frame's close button: nothing written, no box, no on_done
    int fatti = 0;
    a.app._normalizza_fase2_dialogo(l, campi, 4, &a.app, [&] { ++fatti; }, 1, false, {"country"});
    CompletaCampiDialog* d = dialogo();
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->isVisible());  // returned at once, the window open
    EXPECT_EQ(d->findChild<QLabel*>("cf_testa")->text(),
              "✓ Frequenze e altri campi già completati automaticamente (4 valori)  •  1 bande satellite corrette");
    ASSERT_TRUE(d->findChild<QLabel*>("cf_avviso"));
    salva_png(d, "completa_campi.png");
    ASSERT_EQ(d->spunte.size(), SCHEMA.size());
    EXPECT_TRUE(d->spunte[0]->isChecked());
    EXPECT_EQ(d->valori[0]->text(), "IK2ABC");
    EXPECT_EQ(d->valori[3]->text(), "JN45AB");
    EXPECT_FALSE(d->spunte[4]->isChecked());
    d->close();
    QApplication::processEvents();
    EXPECT_EQ(fatti, 0);
    EXPECT_TRUE(a.prompt.domande.isEmpty());
    EXPECT_FALSE(l[0]->contiene(u"station_callsign"));

    // Close: on_done, nothing written, no box
    a.app._normalizza_fase2_dialogo(l, campi, 4, &a.app, [&] { ++fatti; }, 0, false, {});
    QApplication::processEvents();
    d = dialogo();
    ASSERT_TRUE(d);
    d->btn_chiudi->click();
    QApplication::processEvents();
    EXPECT_EQ(fatti, 1);
    EXPECT_TRUE(a.prompt.domande.isEmpty());

    // Apply: two ticked fields with values, the rest unticked; the log is marked
    a.app._log_modificato = false;
    a.app._normalizza_fase2_dialogo(l, campi, 4, &a.app, [&] { ++fatti; }, 0, false, {});
    QApplication::processEvents();
    d = dialogo();
    ASSERT_TRUE(d);
    for (QCheckBox* c : d->spunte) c->setChecked(false);
    d->spunte[0]->setChecked(true);
    d->spunte[4]->setChecked(true);
    d->valori[4]->setText(" Mario ");
    d->spunte[5]->setChecked(true);  // ticked but empty: neither written nor counted
    d->btn_applica->click();
    QApplication::processEvents();
    EXPECT_EQ(fatti, 2);
    EXPECT_TRUE(a.app._log_modificato);
    ASSERT_EQ(a.prompt.conta("info"), 1);
    EXPECT_EQ(a.prompt.ultima("info")->testo,
              "Campi completati automaticamente: 4\nCampi compilati con il valore scelto: 20\nQSO nel log: 10");
    for (const QsoPtr& q : l) {
        EXPECT_EQ(q->get(u"station_callsign"), "IK2ABC");
        EXPECT_EQ(q->get(u"my_name"), "Mario");
        EXPECT_FALSE(q->contiene(u"my_country"));
    }
}

TEST(ArricchimentoFinestra, Phase2NoLocatorInDetails) {
    AmbienteFinestra a;
    a.app.entry_details->setText("Mario Rossi");
    QsoList l{rec({{"call", "A"}})};
    a.app._normalizza_fase2_dialogo(l, {"call"}, 0, &a.app, {}, 0, true, {});
    auto* d = a.app.findChild<CompletaCampiDialog*>("completa_campi");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->valori[3]->text(), "");
    EXPECT_FALSE(d->spunte[3]->isChecked());
    d->close();
}

TEST(ArricchimentoFinestra, PostOpenCheckOfAnEmptyLogAsksNothing) {
    AmbienteFinestra a;
    QsoList l;
    EXPECT_EQ(a.app._normalizza_fase1_omogenizza(l, nullptr, nullptr), 0);
    EXPECT_TRUE(a.prompt.domande.isEmpty());
}

TEST(ArricchimentoFinestra, PostOpenCheckFillsFrequencies) {
    AmbienteFinestra a;
    QSet<QString> campi;
    QStringList mancanti;
    QsoList l{rec({{"call", "A"}, {"band", "20m"}}), rec({{"call", "B"}, {"freq", "7.05"}, {"country", "X"}})};
    // freq and country for the first, band for the second
    EXPECT_EQ(a.app._normalizza_fase1_omogenizza(l, &campi, &mancanti), 3);
    EXPECT_EQ(l[0]->get(u"freq"), "14.225");
    EXPECT_EQ(l[1]->get(u"band"), "40M");
    EXPECT_TRUE(mancanti.isEmpty());
    EXPECT_TRUE(campi.contains("country"));
}

TEST(ArricchimentoFinestra, CheckerEmptyAndClean) {
    AmbienteFinestra a;
    imposta_lingua("it");
    a.app.apri_dottore_sat();
    EXPECT_EQ(a.prompt.conta("avviso"), 1);
    a.app.qsos_caricati = {rec({{"call", "A"}, {"sat_name", "QO-100"}, {"prop_mode", "SAT"}, {"band", "13CM"}})};
    bool visto = false;
    quando_aperto<DottoreSatDialog>([&](DottoreSatDialog* d) {
        visto = true;
        EXPECT_FALSE(d->btn_applica);
        EXPECT_FALSE(d->btn_esporta);
        bool trovato = false;
        for (QLabel* l : d->findChildren<QLabel*>())
            if (l->text() == "Analizzati 1 QSO satellite — nessun problema rilevato. ✅") trovato = true;
        EXPECT_TRUE(trovato);
        d->btn_annulla->click();
    });
    a.app.apri_dottore_sat();
    EXPECT_TRUE(visto);
}

TEST(ArricchimentoFinestra, CheckerApplyReachesTheRecordAfterSort) {
    AmbienteFinestra a;
    imposta_lingua("it");
    QsoPtr q100 = rec({{"call", "ik2abc"}, {"qso_date", "20240102"}, {"sat_name", "qo100"}, {"prop_mode", "SAT"},
                       {"band", "13cm"}});
    QsoPtr giu = rec({{"call", "b2"}, {"qso_date", "20240103"}, {"sat_name", "QO-100"}, {"prop_mode", "SAT"},
                      {"freq", "10489.5"}, {"band", "3cm"}});
    a.app.qsos_caricati = {q100, giu};
    a.app._log_modificato = false;
    quando_aperto<DottoreSatDialog>([&](DottoreSatDialog* d) {
        salva_png(d, "dottore_sat.png");
        ASSERT_EQ(d->modello->n_proposte(), 1);
        ASSERT_EQ(d->modello->n_manuali(), 1);
        ASSERT_TRUE(d->btn_esporta);
        EXPECT_TRUE(d->modello->spuntata(0));
        // another window adds a QSO and sorts the log meanwhile
        a.app.qsos_caricati.prepend(rec({{"call", "new"}, {"qso_date", "20230101"}}));
        std::reverse(a.app.qsos_caricati.begin(), a.app.qsos_caricati.end());
        // the entry opens where the card's value box is; Apply reads it while still open
        d->lista->setCurrentIndex(d->modello->indice_manuale(0));
        auto* e = d->lista->findChild<QLineEdit*>("ds_entry");
        ASSERT_TRUE(e);
        EXPECT_EQ(e->geometry(), DelegatoDottoreSat().rettangolo_entry(d->lista->visualRect(d->modello->indice_manuale(0)),
                                                                      d->modello->indice_manuale(0)));
        QTest::keyClicks(e, " 13CM ");
        d->btn_applica->click();
    });
    a.app.apri_dottore_sat();
    EXPECT_EQ(q100->get(u"sat_name"), "QO-100");
    EXPECT_EQ(giu->get(u"band"), "13CM");
    EXPECT_TRUE(a.app._log_modificato);
    ASSERT_EQ(a.prompt.conta("info"), 1);
    EXPECT_EQ(a.prompt.ultima("info")->titolo, "Dottore SAT");
    EXPECT_EQ(a.prompt.ultima("info")->testo,
              "1 correzioni automatiche applicate, 1 valori inseriti manualmente.\nRicorda di salvare il file ADIF per "
              "renderle definitive.");
}

TEST(ArricchimentoFinestra, CheckerApplyUnderLowerCaseNames) {
    AmbienteFinestra a;
    QsoPtr q = rec({{"call", "x"}, {"sat_name", "RS-44"}, {"prop_mode", "ES"}});
    a.app.qsos_caricati = {q};
    quando_aperto<DottoreSatDialog>([](DottoreSatDialog* d) { d->btn_applica->click(); });
    a.app.apri_dottore_sat();
    EXPECT_EQ(q->get(u"prop_mode"), "SAT");
    EXPECT_EQ(q->size(), 3);
}

TEST(ArricchimentoFinestra, CheckerNothingTickedClosesQuietly) {
    AmbienteFinestra a;
    a.app.qsos_caricati = {rec({{"call", "x"}, {"sat_name", "RS-44"}})};
    a.app._log_modificato = false;
    quando_aperto<DottoreSatDialog>([](DottoreSatDialog* d) {
        // a click on each tick box clears it
        for (int i = 0; i < d->modello->n_proposte(); ++i) {
            const QRect r = d->lista->visualRect(d->modello->indice_proposta(i));
            QTest::mouseClick(d->lista->viewport(), Qt::LeftButton, {}, DelegatoDottoreSat::rettangolo_spunta(r).center());
            EXPECT_FALSE(d->modello->spuntata(i));
        }
        d->btn_applica->click();
    });
    a.app.apri_dottore_sat();
    EXPECT_TRUE(a.prompt.domande.isEmpty());
    EXPECT_FALSE(a.app._log_modificato);
}

TEST(ArricchimentoFinestra, CheckerManyCardsInOneList) {
    AmbienteFinestra a;
    imposta_lingua("it");
    for (const char* aspetto : {"Light", "Dark"}) {
        theme_manager().imposta_aspetto(aspetto);
        a.app.qsos_caricati.clear();
        for (int i = 0; i < 10000; ++i)
            a.app.qsos_caricati << rec({{"call", QStringLiteral("K%1").arg(i)}, {"qso_date", "20240102"},
                                        {"sat_name", i % 2 ? "qo100" : "QO-100"}, {"prop_mode", "SAT"},
                                        {"freq", i % 2 ? "2400.1" : "10489.5"}});
        bool visto = false;
        quando_aperto<DottoreSatDialog>([&](DottoreSatDialog* d) {
            visto = true;
            salva_png(d, aspetto[0] == 'D' ? "dottore_sat_scuro.png" : "dottore_sat_chiaro.png");
            // one view, no widget per card
            EXPECT_TRUE(d->findChildren<QCheckBox*>().isEmpty());
            EXPECT_EQ(d->modello->n_proposte(), 10000);  // name and band of each odd QSO
            EXPECT_EQ(d->modello->n_manuali(), 5000);    // the downlinks
            EXPECT_EQ(d->modello->rowCount(), 10000 + 10000 + 5000);
            EXPECT_EQ(d->modello->index(0).data().toString(), "QSO #1 — K0  02/01/2024  —  SAT: QO-100");
            EXPECT_TRUE(d->lista->visualRect(d->modello->index(0)).isValid());
            // Space on the current proposal clears its tick
            d->lista->setFocus();
            d->lista->setCurrentIndex(d->modello->indice_proposta(0));
            QTest::keyClick(d->lista, Qt::Key_Space);
            EXPECT_FALSE(d->modello->spuntata(0));
            EXPECT_EQ(d->modello->spuntate().size(), 9999);
            d->btn_annulla->click();
        });
        a.app.apri_dottore_sat();
        EXPECT_TRUE(visto);
    }
    theme_manager().imposta_aspetto("Light");
}

TEST(ArricchimentoFinestra, CheckerExport) {
    AmbienteFinestra a;
    imposta_lingua("it");
    a.app.qsos_caricati = {rec({{"call", "a1"}, {"prop_mode", "SAT"}}), rec({{"call", "ok"}, {"sat_name", "RS-44"}}),
                           rec({{"call", "b2"}, {"sat_name", "QO-100"}, {"prop_mode", "SAT"}, {"freq", "10489.5"}})};
    const QString dest = a.tmp.path("uscita.adif");
    const QString guasto = a.tmp.path("file_normale");
    {
        QFile f(guasto);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    quando_aperto<DottoreSatDialog>([&](DottoreSatDialog* d) {
        // prompt closed: nothing
        a.prompt.scelte.enqueue(-1);
        d->btn_esporta->click();
        EXPECT_EQ(a.prompt.conta("salva_file"), 0);
        // own dialog, cancelled
        a.prompt.scelte.enqueue(2);
        a.prompt.file.enqueue(QString());
        d->btn_esporta->click();
        EXPECT_EQ(a.prompt.conta("salva_file"), 1);
        EXPECT_FALSE(QFile::exists(dest));
        // own dialog, a file
        a.prompt.scelte.enqueue(2);
        a.prompt.file.enqueue(dest);
        d->btn_esporta->click();
        EXPECT_TRUE(QFile::exists(dest));
        // a folder under a regular file: the write fails
        a.prompt.scelte.enqueue(1);
        a.prompt.file.enqueue(guasto);
        d->btn_esporta->click();
        EXPECT_TRUE(d->isVisible());
        d->btn_annulla->click();
    });
    a.app.apri_dottore_sat();
    ASSERT_EQ(a.prompt.conta("info"), 1);
    EXPECT_EQ(a.prompt.ultima("info")->testo, "Esportati 2 QSO non risolti in:\n" + dest);
    ASSERT_EQ(a.prompt.conta("errore"), 1);
    EXPECT_EQ(a.prompt.ultima("errore")->titolo, "Errore");
    EXPECT_TRUE(a.prompt.ultima("errore")->testo.startsWith("Esportazione non riuscita:\n"));
    QFile f(dest);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString testo = QString::fromUtf8(f.readAll());
    EXPECT_LT(testo.indexOf("a1"), testo.indexOf("b2"));
    EXPECT_FALSE(testo.contains("<CALL:2>ok"));
}

TEST(ArricchimentoFinestra, CalculatorReadOuts) {
    AmbienteFinestra a;
    imposta_lingua("it");
    a.app.entry_details->setText("Mario / JN61FV");
    bool visto = false;
    quando_aperto<CalcolatoreDistanzaDialog>([&](CalcolatoreDistanzaDialog* d) {
        visto = true;
        salva_png(d, "calcolatore.png");
        // calculated as it opened
        EXPECT_EQ(d->entry_mio->text(), "JN61FV");
        EXPECT_EQ(d->lbl_distanza->text(), "1.513 km");
        EXPECT_EQ(d->lbl_bearing->text(), "1.3°  (N)");
        ASSERT_TRUE(d->bussola->gradi());
        // Swap
        d->btn_inverti->click();
        EXPECT_EQ(d->entry_mio->text(), "jo65");  // the texts as typed, trimmed
        EXPECT_TRUE(d->lbl_bearing->text().endsWith("(S)"));
        // one empty entry: error, read-outs kept
        d->entry_altro->clear();
        QTest::keyClick(d->entry_mio, Qt::Key_Return);
        EXPECT_EQ(d->lbl_errore->text(), "Locator non valido. Usa il formato Maidenhead (es. JJ00AA oppure JJ00).");
        EXPECT_EQ(d->lbl_distanza->text(), "1.513 km");
        // invalid: dashes, no arrow
        d->entry_altro->setText("JN45A");
        QTest::keyClick(d->entry_altro, Qt::Key_Return);
        EXPECT_EQ(d->lbl_distanza->text(), "—");
        EXPECT_FALSE(d->bussola->gradi());
        EXPECT_FALSE(d->lbl_errore->text().isEmpty());
        // both empty: dashes, no error
        d->entry_mio->clear();
        d->entry_altro->clear();
        d->btn_calcola->click();
        EXPECT_TRUE(d->lbl_errore->text().isEmpty());
        EXPECT_EQ(d->lbl_bearing->text(), "—");
        d->reject();
    });
    a.app.apri_calcolatore_distanza("jo65");
    EXPECT_TRUE(visto);
}

TEST(ArricchimentoFinestra, CalculatorWithoutPrefillWaits) {
    AmbienteFinestra a;
    a.app.entry_details->setText("JN45");
    quando_aperto<CalcolatoreDistanzaDialog>([&](CalcolatoreDistanzaDialog* d) {
        EXPECT_EQ(d->lbl_distanza->text(), "—");
        d->entry_altro->setText("jn45");
        d->btn_calcola->click();
        EXPECT_EQ(d->lbl_distanza->text(), "0 km");
        EXPECT_EQ(d->lbl_bearing->text(), "0.0°  (N)");
        d->reject();
    });
    a.app.apri_calcolatore_distanza();
}

TEST(ArricchimentoFinestra, CompassArrowEndPoint) {
    const QColor sfondo("#F7FAFC");
    for (const double gradi : {0.0, 90.0, 225.0, 300.0}) {
        QImage img(200, 200, QImage::Format_ARGB32);
        img.fill(Qt::black);
        {
            QPainter p(&img);
            disegna_bussola(p, sfondo, gradi);
        }
        // the shaft and the head's body are solid; the tip reaches radius 58 and no further
        EXPECT_EQ(img.pixelColor(punto_bussola(gradi, 30).toPoint()), QColor("#3182CE")) << gradi;
        EXPECT_EQ(img.pixelColor(punto_bussola(gradi, 50).toPoint()), QColor("#3182CE")) << gradi;
        EXPECT_NE(img.pixelColor(punto_bussola(gradi, 57).toPoint()), sfondo) << gradi;
        if (std::fmod(gradi, 90.0) != 0) EXPECT_EQ(img.pixelColor(punto_bussola(gradi, 61).toPoint()), sfondo) << gradi;
        EXPECT_EQ(img.pixelColor(QPoint(100, 100)), QColor("#94A3B8"));
    }
    QImage vuota(200, 200, QImage::Format_ARGB32);
    {
        QPainter p(&vuota);
        disegna_bussola(p, QColor("#1a1a2e"), std::nullopt);
    }
    EXPECT_EQ(vuota.pixelColor(punto_bussola(0, 40).toPoint()), QColor("#1a1a2e"));
    EXPECT_EQ(vuota.pixelColor(2, 2), QColor("#1a1a2e"));
}

TEST(ArricchimentoFinestra, CanvasBackground) {
    AmbienteFinestra a;
    EXPECT_EQ(a.app._canvas_bg(), theme_manager().scuro() ? "#1a1a2e" : "#F7FAFC");
}

namespace {

// A main window with a manual scheduler and a fixed clock, for the prefill.
struct BancoPrefill {
    PianificatoreManuale sched;
    OrologioFisso orologio{QDateTime(QDate(2024, 3, 14), QTime(22, 30, 5), Qt::UTC)};
    AmbienteFinestra amb;
    BrannocApp& app = amb.app;
    std::shared_ptr<test::RigFinto> rig = std::make_shared<test::RigFinto>();
    BancoPrefill() {
        imposta_orologio(&orologio);
        imposta_lingua(QStringLiteral("IT"));
        app.profili_path = amb.tmp.path() + QStringLiteral("/profili.json");
        rig->disp = false;
        app._omnirig = rig;
    }
    ~BancoPrefill() {
        QList<QPointer<AddQsoWindow>> aperte;
        for (AddQsoWindow* w : app.findChildren<AddQsoWindow*>()) aperte << w;
        for (const auto& w : aperte) delete w.data();
        imposta_orologio(nullptr);
    }
};

}  // namespace

TEST(PrefillSatellite, OpensAWindowAndFillsIt300msLater) {
    BancoPrefill b;
    b.app.logga_qso_da_satellite("  ");
    EXPECT_FALSE(b.app._aggiungi_qso_dlg);
    b.app.logga_qso_da_satellite("rs44");
    AddQsoWindow* w = b.app._aggiungi_qso_dlg.data();
    ASSERT_TRUE(w);
    b.sched.avanza(299);
    EXPECT_NE(w->_aq_sat->text(), "RS-44");
    b.sched.avanza(1);
    EXPECT_EQ(w->_aq_sat->text(), "RS-44");
    // an open window is reused; an unknown name goes in trimmed and upper-cased
    b.app.logga_qso_da_satellite(" nosuchsat ");
    EXPECT_EQ(b.app._aggiungi_qso_dlg.data(), w);
    b.sched.avanza(300);
    EXPECT_EQ(w->_aq_sat->text(), "NOSUCHSAT");
}

TEST(PrefillSatellite, DestroyedWindowAndMissingHandle) {
    BancoPrefill b;
    b.app.logga_qso_da_satellite("qo100");
    QPointer<AddQsoWindow> w = b.app._aggiungi_qso_dlg;
    ASSERT_TRUE(w);
    delete w.data();  // closed before the fill: nothing happens
    b.sched.avanza(300);
    EXPECT_FALSE(w);
    // a window that no longer exists is replaced by a new one
    b.app.logga_qso_da_satellite("qo100");
    AddQsoWindow* nuova = b.app._aggiungi_qso_dlg.data();
    ASSERT_TRUE(nuova);
    QLineEdit* sat = nuova->_aq_sat;
    nuova->_aq_sat = nullptr;  // a handle the window lacks is skipped
    b.sched.avanza(300);
    EXPECT_NE(sat->text(), "QO-100");
    nuova->_aq_sat = sat;
}
