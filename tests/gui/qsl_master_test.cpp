#include "ambiente_finestra.h"
#include "config.h"
#include "gui/dialogs/qsl_master.h"
#include "gui/dialogs/qsl_master_formato.h"
#include "platform/clock.h"
#include "utils/adif.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace zok;
using namespace zok::test;
using Qt::StringLiterals::operator""_s;

namespace {

// A main window with a log of `n` QSOs (calls K0..K{n-1}, sent where asked) and the label window open.
struct Banco {
    AmbienteFinestra amb;
    OrologioFisso orologio{QDateTime(QDate(2024, 6, 1), QTime(10, 0), Qt::UTC)};
    QSLMasterDialog* dlg = nullptr;

    Banco() { imposta_orologio(&orologio); }
    ~Banco() { imposta_orologio(nullptr); }

    QsoPtr aggiungi(const QString& call, const QString& data = "20240105", const QString& sent = {}) {
        QsoPtr q = nuovo_qso({{"call", call}, {"qso_date", data}, {"time_on", "1200"}, {"band", "20m"}, {"mode", "SSB"}});
        if (!sent.isEmpty()) q->set(u"qsl_sent", sent);
        amb.app.qsos_caricati << q;
        return q;
    }
    void apri(const QString& call = u"ik1abc"_s) {
        amb.app.entry_owner->setText(call);
        amb.app.apri_qsl_card();
        dlg = qobject_cast<QSLMasterDialog*>(amb.app._qsl_master_dlg.data());
        ASSERT_TRUE(dlg);
    }
    void click(int riga, Qt::KeyboardModifiers m = Qt::NoModifier) {
        const QRect r = dlg->tree->visualRect(dlg->tree->model()->index(riga, 3));
        QTest::mouseClick(dlg->tree->viewport(), Qt::LeftButton, m, r.center());
    }
    // The folder question answered "choose a folder" with `cartella`.
    void scegli_cartella(const QString& cartella) {
        amb.prompt.scelte.enqueue(1);
        amb.prompt.file.enqueue(cartella);
    }
};

}  // namespace

TEST(QslMaster, LanciatoreLogVuotoFiltroEUnaSolaFinestra) {
    Banco b;
    b.amb.app.apri_qsl_card();
    ASSERT_EQ(b.amb.prompt.domande.size(), 1);
    EXPECT_EQ(b.amb.prompt.domande[0].tipo, u"avviso"_s);
    EXPECT_EQ(b.amb.prompt.domande[0].titolo, u"Attenzione"_s);
    EXPECT_EQ(b.amb.prompt.domande[0].testo, u"Carica prima un file ADIF."_s);
    EXPECT_FALSE(b.amb.app._qsl_master_dlg);

    b.aggiungi("K0A", "20230101");
    QsoPtr filtrato = b.aggiungi("K1A", "20240301");
    b.aggiungi("K2A", "20220101");
    b.amb.app.qsos_filtrati = {filtrato};
    b.apri("  ik1abc/p ");
    EXPECT_EQ(b.dlg->stazione, u"IK1ABC/P"_s);
    ASSERT_EQ(b.dlg->qsos_tutti().size(), 1);
    EXPECT_EQ(b.dlg->qsos_tutti()[0], filtrato);
    EXPECT_EQ(b.dlg->windowTitle(), u"Stampa etichette QSL"_s);
    EXPECT_EQ(b.dlg->entry_da->text(), u"01/03/2024"_s);
    EXPECT_EQ(b.dlg->combo_formato->currentText(), DEFAULT_FORMATO);
    EXPECT_EQ(b.dlg->lbl_count->text(), u"0 etichette / 1 vis.  |  24/foglio"_s);
    EXPECT_EQ(b.dlg->lbl_memoria->text(), u"Memoria vuota"_s);
    b.click(0);
    EXPECT_EQ(b.dlg->selezione().n_selezionati(), 1);
    // Again: the same window, its selection kept.
    auto* primo = b.dlg;
    b.apri();
    EXPECT_EQ(b.dlg, primo);
    EXPECT_EQ(b.dlg->selezione().n_selezionati(), 1);
    b.dlg->_chiudi();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(b.amb.app._qsl_master_dlg);
}

TEST(QslMaster, FormatiPersonalizzatiDalFile) {
    Banco b;
    b.aggiungi("K0A");
    b.amb.tmp.scrivi(QFileInfo(b.amb.app.formati_qsl_path).fileName(),
                     R"({"Mie": [40, 20, 4, 5, 10, 8, 5, 3, "A4"], "Rotto": [1]})");
    b.amb.app.formati_qsl_path = b.amb.tmp.path(QFileInfo(b.amb.app.formati_qsl_path).fileName());
    b.apri();
    ASSERT_EQ(b.dlg->combo_formato->count(), 8);
    EXPECT_EQ(b.dlg->combo_formato->itemText(0), u"Mie"_s);
    EXPECT_EQ(b.dlg->combo_formato->itemText(7), VOCE_FORMATO_PERSONALIZZATO);
    EXPECT_EQ(b.dlg->combo_formato->currentText(), DEFAULT_FORMATO);
    b.dlg->combo_formato->setCurrentIndex(0);
    EXPECT_EQ(b.dlg->entry_margin_top->text(), u"8.0"_s);
    EXPECT_EQ(b.dlg->entry_margin_left->text(), u"10.0"_s);
    EXPECT_EQ(b.dlg->var_gap_v, u"3.0"_s);
    EXPECT_TRUE(b.dlg->lbl_count->text().endsWith(u"20/foglio"_s));  // the counter follows the format
}

TEST(QslMaster, FormatoPersonalizzatoAnnullatoEApplicato) {
    Banco b;
    b.aggiungi("K0A");
    b.amb.app.formati_qsl_path = b.amb.tmp.path("formati.json");
    b.apri();
    const QString l7159 = formati_predefiniti().chiave_at(2);
    b.dlg->combo_formato->setCurrentText(l7159);
    EXPECT_EQ(b.dlg->entry_margin_top->text(), u"13.5"_s);
    EXPECT_EQ(b.dlg->entry_margin_left->text(), u"7.2"_s);

    // Cancelled: back on the format chosen before, which stays the active one.
    b.dlg->esegui_dialogo_formato = [](FormatoCustomDialog&) { return int(QDialog::Rejected); };
    b.dlg->combo_formato->setCurrentText(VOCE_FORMATO_PERSONALIZZATO);
    EXPECT_EQ(b.dlg->combo_formato->currentText(), l7159);
    EXPECT_EQ(b.dlg->var_formato, l7159);
    EXPECT_EQ(b.dlg->_formato_attivo(), formati_predefiniti().valore_at(2));
    EXPECT_FALSE(QFile::exists(b.amb.app.formati_qsl_path));

    // Bad values, then no name, then applied.
    b.dlg->esegui_dialogo_formato = [&](FormatoCustomDialog& d) {
        EXPECT_EQ(d.lbl_info->text(), u"4×11 = 44 etichette/foglio  |  51.0×27.0mm"_s);
        salva_png(&d, "qsl_formato.png");
        d.entry_cols->setText("x");
        d._applica();
        d.entry_cols->setText("3");
        d._applica();
        d.entry_nome->setText(" Mie ");
        d.entry_sup->setText("9");
        d._applica();
        return d.result();
    };
    b.dlg->combo_formato->setCurrentText(VOCE_FORMATO_PERSONALIZZATO);
    ASSERT_EQ(b.amb.prompt.domande.size(), 2);
    EXPECT_EQ(b.amb.prompt.domande[0].testo, u"Inserisci valori numerici validi per tutti i campi."_s);
    EXPECT_EQ(b.amb.prompt.domande[1].testo, u"Inserisci un nome per il formato."_s);
    const QString nome = u"Mie  (51.0×27.0mm — 3×11 = 33/A4)"_s;
    EXPECT_EQ(b.dlg->combo_formato->itemText(0), nome);
    EXPECT_EQ(b.dlg->combo_formato->currentText(), nome);
    EXPECT_EQ(b.dlg->combo_formato->itemText(b.dlg->combo_formato->count() - 1), VOCE_FORMATO_PERSONALIZZATO);
    EXPECT_EQ(b.dlg->entry_margin_top->text(), u"9.0"_s);
    EXPECT_EQ(b.dlg->entry_margin_left->text(), u"3.0"_s);
    const FormatiQsl salvati = _carica_formati_qsl(b.amb.app.formati_qsl_path);
    ASSERT_EQ(salvati.size(), 1);
    EXPECT_EQ(salvati.chiave_at(0), nome);
    EXPECT_EQ(salvati.valore_at(0), (LabelFormat{51, 27, 3, 11, 3, 9, 0, 0, u"A4"_s}));
}

TEST(QslMaster, ClickShiftClickEDomandaSuiSpediti) {
    Banco b;
    for (int i = 0; i < 6; ++i) b.aggiungi(QString("K%1A").arg(i), "20240105", i == 2 ? "Y" : "");
    b.apri();
    b.click(0);
    EXPECT_TRUE(b.dlg->selezione().selezionato(0));
    b.click(3, Qt::ShiftModifier);  // anchor 0 ticked: untick 0..3
    EXPECT_EQ(b.dlg->selezione().n_selezionati(), 0);
    b.click(1);
    b.click(1, Qt::ControlModifier);
    b.click(5, Qt::ShiftModifier);  // anchor 1 unticked: tick 1..5 but the sent one
    EXPECT_EQ(b.dlg->selezione().n_selezionati(), 4);
    EXPECT_FALSE(b.dlg->selezione().selezionato(2));
    EXPECT_EQ(b.amb.prompt.domande.size(), 0);
    EXPECT_EQ(b.dlg->tree->model()->index(1, 0).data().toString(), u"☑"_s);
    EXPECT_EQ(b.dlg->tree->model()->index(2, 9).data().toString(), u"Y"_s);
    EXPECT_EQ(b.dlg->tree->model()->index(2, 0).data(Qt::BackgroundRole).value<QColor>(), QColor("#A0A0A0"));
    EXPECT_EQ(b.dlg->tree->model()->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor("#1A4A1A"));

    b.amb.prompt.si_no.enqueue(true);
    b.click(2);
    ASSERT_EQ(b.amb.prompt.domande.size(), 1);
    EXPECT_EQ(b.amb.prompt.domande[0].titolo, u"QSL gia stampata"_s);
    EXPECT_EQ(b.amb.prompt.domande[0].testo,
              u"Attenzione!\n\nIl QSO con K2A del 05/01/2024 e' gia' stampato (QSL_SENT=Y).\nNella selezione corrente "
              "ci sono gia' 0 QSL gia' stampate.\n\nVuoi aggiungerlo comunque alla coda di stampa?"_s);
    EXPECT_TRUE(b.dlg->selezione().selezionato(2));
    EXPECT_EQ(b.dlg->tree->model()->index(2, 0).data(Qt::BackgroundRole).value<QColor>(), QColor("#2D6A1F"));
    EXPECT_EQ(b.dlg->lbl_count->text(), u"5 QSO = 5 etichette / 6 vis.  |  1 foglio — mancano 19"_s);
    salva_png(b.dlg, "qsl_master.png");
}

TEST(QslMaster, ContatoreEStampaSeguonoLeRigheCheUnEtichettaTiene) {
    // Five QSOs of one call: labels of 3 and 2 on the 70 x 36 mm format; the
    // 51 x 27 mm format holds two QSO lines, so 2 + 2 + 1, in the counter and in print.
    Banco b;
    for (int i = 0; i < 5; ++i) b.aggiungi("IK2AAA", QString("2024010%1").arg(i + 1));
    b.apri();
    b.dlg->_sel_tutti();
    EXPECT_EQ(b.dlg->lbl_count->text(), u"5 QSO = 2 etichette / 5 vis.  |  1 foglio — mancano 22"_s);
    b.dlg->combo_formato->setCurrentIndex(0);
    EXPECT_EQ(b.dlg->lbl_count->text(), u"5 QSO = 3 etichette / 5 vis.  |  1 foglio — mancano 41"_s);
    b.scegli_cartella(b.amb.tmp.path());
    b.dlg->_genera();
    EXPECT_EQ(b.amb.prompt.conta("si_no"), 1);  // this format fits A4: no question before printing
    EXPECT_TRUE(b.amb.prompt.ultima("si_no")->testo.startsWith(u"PDF generato!\n3 etichette su 1 fogli A4."_s));
    for (const QsoPtr& q : b.dlg->qsos_tutti()) EXPECT_EQ(q->get(u"qsl_sent"), u"Y"_s);
    // The counter is never covered by the sent count beside it.
    b.dlg->show();
    QApplication::processEvents();
    const QRect c = b.dlg->lbl_count->geometry(), m = b.dlg->lbl_memoria->geometry();
    EXPECT_FALSE(c.intersects(m));
    EXPECT_EQ(b.dlg->lbl_memoria->text(), u"QSL_SENT=Y: 5/5"_s);
}

TEST(QslMaster, FiltriESelezioni) {
    Banco b;
    b.aggiungi("IK1AAA", "20240101");
    b.aggiungi("IK1BBB", "20240201");
    b.aggiungi("IK2CCC", "20240301");
    b.aggiungi("IK1DDD", "");
    b.apri();
    b.dlg->_sel_tutti();
    b.dlg->entry_call->setText("ik1*");
    b.dlg->entry_da->setText("15/01/2024");
    b.dlg->_applica_filtri();
    EXPECT_EQ(b.dlg->tree->model()->rowCount(), 2);  // IK1BBB and the QSO without a date
    EXPECT_EQ(b.dlg->selezione().n_selezionati(), 4);  // the hidden ticks stay
    b.dlg->_sel_nessuno();
    EXPECT_EQ(b.dlg->selezione().n_selezionati(), 2);
    b.dlg->_reset_filtri();
    EXPECT_EQ(b.dlg->tree->model()->rowCount(), 4);
    EXPECT_EQ(b.dlg->entry_call->text(), u"ik1*"_s);

    // Smart filter: "Non spediti" with a sent ticked QSO.
    b.dlg->_sel_tutti();
    b.dlg->qsos_tutti()[0]->set(u"qsl_sent", u"Y"_s);
    b.dlg->chk_non_sent->setChecked(true);
    b.dlg->entry_call->clear();
    b.dlg->entry_da->clear();
    b.dlg->_applica_smart();
    ASSERT_TRUE(b.amb.prompt.ultima("info"));
    EXPECT_EQ(b.amb.prompt.ultima("info")->titolo, u"Filtro applicato"_s);
    EXPECT_EQ(b.amb.prompt.ultima("info")->testo, u"Filtro intelligente applicato.\n1 QSO deselezionati."_s);
    EXPECT_EQ(b.dlg->selezione().n_selezionati(), 3);
}

TEST(QslMaster, GeneraMarcaSoloISpuntati) {
    Banco b;
    QsoPtr a1 = b.aggiungi("IK2AAA");
    QsoPtr a2 = b.aggiungi("IK2AAA");
    a2->set(u"qslsdate", u"20200101"_s);
    QsoPtr a3 = b.aggiungi("IK2AAA");
    b.apri("IK1ABC/P");
    b.dlg->_genera();
    EXPECT_EQ(b.amb.prompt.ultima("avviso")->testo, u"Nessun QSO selezionato."_s);

    b.click(0);
    b.click(1);
    // The default format runs off A4 (third column, bottom row): said before
    // anything is printed. No: nothing printed, nothing marked.
    b.dlg->entry_offset->setText("3");  // third column: past A4's right edge on this format
    b.amb.prompt.si_no.enqueue(false);
    b.dlg->_genera();
    const Domanda* q = b.amb.prompt.ultima("si_no");
    ASSERT_TRUE(q);
    EXPECT_EQ(q->titolo, u"Formato fuori foglio"_s);
    EXPECT_EQ(q->testo, u"Il formato non entra nel foglio A4: 10 dei 24 posti di ogni foglio escono dal bordo "
                        "(controlla il formato e i margini Top/Sin).\nIn questa stampa 1 etichette su 1 uscirebbero "
                        "tagliate: i loro QSO non verranno segnati come QSL_SENT=Y.\n\nStampare comunque?"_s);
    // The same question in English.
    imposta_lingua(u"EN"_s);
    b.amb.prompt.si_no.enqueue(false);
    b.dlg->_genera();
    imposta_lingua(u"IT"_s);
    EXPECT_EQ(b.amb.prompt.ultima("si_no")->titolo, u"Format off the sheet"_s);
    EXPECT_EQ(b.amb.prompt.ultima("si_no")->testo,
              u"The format does not fit the A4 sheet: 10 of the 24 places on each sheet run off its edge (check the "
              "format and the Top/Left margins).\nIn this print 1 of 1 labels would come out cut: their QSOs will not "
              "be marked QSL_SENT=Y.\n\nPrint anyway?"_s);
    const QString pdf = b.amb.tmp.path("QSL_IK1ABC_P_etichette.pdf");
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(b.amb.prompt.conta("scelta"), 0);
    EXPECT_FALSE(a1->contiene(u"qsl_sent"));

    // Yes: the label is printed cut, and its QSOs stay unsent.
    b.amb.prompt.si_no.enqueue(true);
    b.scegli_cartella(b.amb.tmp.path());
    b.dlg->_genera();
    EXPECT_TRUE(QFile::exists(pdf));
    EXPECT_FALSE(a1->contiene(u"qsl_sent"));
    EXPECT_FALSE(a2->contiene(u"qsl_sent"));
    EXPECT_FALSE(b.dlg->_modifiche_pendenti);
    EXPECT_FALSE(b.amb.app._log_modificato);
    EXPECT_EQ(b.amb.prompt.ultima("si_no")->testo,
              u"PDF generato!\n1 etichette su 1 fogli A4.\n\n⚠ 1 etichette escono dal foglio A4: i loro 2 QSO non "
              "sono segnati come inviati.\n\nAprire il file?"_s);

    // From the first place the label prints whole: the ticked QSOs are marked.
    b.dlg->entry_offset->setText("1");
    b.amb.prompt.si_no.enqueue(true);
    b.scegli_cartella(b.amb.tmp.path());
    b.dlg->_genera();
    const Domanda* formato = nullptr;
    for (const Domanda& x : b.amb.prompt.domande)
        if (x.titolo == u"Formato fuori foglio"_s) formato = &x;
    ASSERT_TRUE(formato);
    EXPECT_TRUE(formato->testo.contains(u"In questa stampa nessuna etichetta cade in quei posti."_s));
    EXPECT_EQ(a1->get(u"qsl_sent"), u"Y"_s);
    EXPECT_EQ(a1->get(u"qslsdate"), u"20240601"_s);
    EXPECT_EQ(a2->get(u"qslsdate"), u"20200101"_s);
    EXPECT_FALSE(a3->contiene(u"qsl_sent"));  // not ticked: not marked
    EXPECT_TRUE(b.dlg->_modifiche_pendenti);
    EXPECT_TRUE(b.amb.app._log_modificato);
    const Domanda* d = b.amb.prompt.ultima("si_no");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->titolo, u"Successo"_s);
    EXPECT_EQ(d->testo, u"PDF generato!\n1 etichette su 1 fogli A4.\n2 QSO aggiornati a QSL_SENT=Y\n\nAprire il file?"_s);
    EXPECT_EQ(b.dlg->lbl_memoria->text(), u"QSL_SENT=Y: 2/3"_s);
    EXPECT_TRUE(b.amb.tmp.shell.aperti.isEmpty());

    // Again, Letter sheets and a start on the last place: two sheets, nothing new to mark, the PDF opened.
    b.dlg->combo_formato->setCurrentIndex(5);
    b.dlg->chk_raggruppa->setChecked(false);
    b.dlg->entry_offset->setText("30");
    b.amb.app._log_modificato = false;
    b.scegli_cartella(b.amb.tmp.path());
    b.amb.prompt.si_no.enqueue(true);
    b.dlg->_genera();
    EXPECT_EQ(b.amb.prompt.ultima("si_no")->testo, u"PDF generato!\n2 etichette su 2 fogli Letter.\n\nAprire il file?"_s);
    EXPECT_FALSE(b.amb.app._log_modificato);
    EXPECT_EQ(b.amb.tmp.shell.aperti, QStringList{pdf});
}

TEST(QslMaster, GeneraCheFallisceNonMarca) {
    Banco b;
    QsoPtr q = b.aggiungi("IK2AAA");
    b.apri("");
    b.click(0);
    b.amb.tmp.scrivi("file", "x");
    b.amb.prompt.si_no.enqueue(true);  // print although the default format runs off A4
    b.scegli_cartella(b.amb.tmp.path("file"));
    b.dlg->_genera();
    const Domanda* e = b.amb.prompt.ultima("errore");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->titolo, u"Errore"_s);
    EXPECT_TRUE(e->testo.startsWith(u"Errore:\n"_s));
    EXPECT_GT(e->testo.size(), 8);
    EXPECT_FALSE(q->contiene(u"qsl_sent"));
    EXPECT_FALSE(b.dlg->_modifiche_pendenti);
    // Cancelled folder question: nothing at all.
    b.amb.prompt.si_no.enqueue(true);
    b.dlg->_genera();
    EXPECT_FALSE(q->contiene(u"qsl_sent"));
}

TEST(QslMaster, AggiornaScriveTuttoIlLogOFallisceAVoce) {
    Banco b;
    QsoPtr fuori = b.aggiungi("K9Z");
    QsoPtr dentro = b.aggiungi("IK2AAA");
    b.amb.app.qsos_filtrati = {dentro};
    b.apri();
    b.dlg->_aggiorna_sent();
    EXPECT_EQ(b.amb.prompt.ultima("avviso")->testo, u"Nessun QSO selezionato."_s);
    b.click(0);
    b.dlg->_modifiche_pendenti = true;

    // Cancel: marked in memory, nothing written, pending kept.
    b.amb.prompt.si_no_annulla.enqueue(Risposta::Annulla);
    b.dlg->_aggiorna_sent();
    EXPECT_EQ(dentro->get(u"qsl_sent"), u"Y"_s);
    EXPECT_TRUE(b.amb.app._log_modificato);
    EXPECT_TRUE(b.dlg->_modifiche_pendenti);
    EXPECT_EQ(b.amb.prompt.ultima("si_no_annulla")->titolo, u"Salva ADIF aggiornato"_s);

    // Yes without a log file: an error box, pending kept.
    b.amb.prompt.si_no_annulla.enqueue(Risposta::Si);
    b.dlg->_aggiorna_sent();
    ASSERT_TRUE(b.amb.prompt.ultima("errore"));
    EXPECT_TRUE(b.dlg->_modifiche_pendenti);

    // Yes onto a file that cannot be written: the reason, pending kept.
    b.amb.tmp.scrivi("file", "x");
    b.amb.app.filepath = b.amb.tmp.path("file/log.adi");
    b.amb.prompt.si_no_annulla.enqueue(Risposta::Si);
    const int errori = b.amb.prompt.conta("errore");
    b.dlg->_aggiorna_sent();
    EXPECT_EQ(b.amb.prompt.conta("errore"), errori + 1);
    EXPECT_TRUE(b.amb.prompt.ultima("errore")->testo.startsWith(u"Errore:\n"_s));
    EXPECT_TRUE(b.dlg->_modifiche_pendenti);

    // Yes: the whole log, the QSO outside the filter included.
    b.amb.app.filepath = b.amb.tmp.path("log.adi");
    b.amb.prompt.si_no_annulla.enqueue(Risposta::Si);
    b.dlg->_aggiorna_sent();
    EXPECT_FALSE(b.dlg->_modifiche_pendenti);
    const QsoList letti = leggi_adif_puro(b.amb.app.filepath);
    ASSERT_EQ(letti.size(), 2);
    EXPECT_EQ(letti[0]->get(u"call"), u"K9Z"_s);
    EXPECT_EQ(letti[1]->get(u"qsl_sent"), u"Y"_s);
    EXPECT_EQ(letti[1]->get(u"qslsdate"), u"20240601"_s);
    EXPECT_EQ(b.amb.prompt.ultima("info")->testo, u"QSL_SENT aggiornato!\n1 QSO aggiornati.\nFile: log.adi"_s);

    // No: a copy named after the log.
    b.scegli_cartella(b.amb.tmp.path());
    b.amb.prompt.si_no_annulla.enqueue(Risposta::No);
    b.dlg->_aggiorna_sent();
    EXPECT_EQ(leggi_adif_puro(b.amb.tmp.path("log_QSL.adif")).size(), 2);
    // No, then "not in a folder": the save dialog with the default name.
    b.amb.prompt.scelte.enqueue(2);
    b.amb.prompt.file.enqueue(b.amb.tmp.path("copia.adif"));
    b.amb.prompt.si_no_annulla.enqueue(Risposta::No);
    b.dlg->_aggiorna_sent();
    const Domanda* salva = b.amb.prompt.ultima("salva_file");
    ASSERT_TRUE(salva);
    EXPECT_EQ(salva->titolo, u"Salva copia ADIF aggiornata"_s);
    EXPECT_TRUE(salva->testo.endsWith(u"|log_QSL.adif"_s));
    EXPECT_EQ(leggi_adif_puro(b.amb.tmp.path("copia.adif")).size(), 2);
}

TEST(QslMaster, ResetEChiusura) {
    Banco b;
    QsoPtr s1 = b.aggiungi("K1A", "20240101", "Y");
    s1->set(u"qslsdate", u"20230101"_s);
    QsoPtr s2 = b.aggiungi("K2A", "20240101", "y");
    b.aggiungi("K3A");
    b.apri();
    EXPECT_EQ(b.dlg->lbl_memoria->text(), u"QSL_SENT=Y: 2/3"_s);
    b.dlg->_modifiche_pendenti = true;
    b.dlg->_reset_qsl_sent();  // No
    EXPECT_EQ(s1->get(u"qsl_sent"), u"Y"_s);
    b.amb.prompt.si_no.enqueue(true);
    b.dlg->_reset_qsl_sent();
    EXPECT_EQ(s1->get(u"qsl_sent"), u"N"_s);
    EXPECT_EQ(s2->get(u"qsl_sent"), u"N"_s);
    EXPECT_EQ(s1->get(u"qslsdate"), u"20230101"_s);
    EXPECT_FALSE(b.dlg->_modifiche_pendenti);
    EXPECT_TRUE(b.amb.app._log_modificato);
    EXPECT_EQ(b.amb.prompt.ultima("info")->testo, u"QSL_SENT azzerato in memoria per 2 QSO."_s);
    EXPECT_EQ(b.dlg->lbl_memoria->text(), u"Memoria vuota"_s);

    // Close with the pending mark: Yes runs Update and the window stays; No closes it.
    QPointer<QSLMasterDialog> d = b.dlg;
    b.dlg->_modifiche_pendenti = true;
    b.click(0);
    b.amb.prompt.si_no.enqueue(true);
    b.amb.prompt.si_no_annulla.enqueue(Risposta::Annulla);
    b.dlg->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(b.amb.prompt.ultima("si_no")->testo,
              u"Hai stampato etichette ma non hai salvato il file ADIF aggiornato.\nSalvare ora?"_s);
    b.amb.prompt.si_no.enqueue(false);
    d->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(d);
}
