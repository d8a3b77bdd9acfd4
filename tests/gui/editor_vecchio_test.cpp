// The old log editor on a small log: columns, edits, moves, sort, exports,
// import, Close, and the log changing under it.
#include "gui/editor_vecchio.h"

#include "ambiente_finestra.h"
#include "gui/contest/cabrillo_dialog.h"
#include "platform/pianificatore.h"
#include "qso_util.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <gtest/gtest.h>

using namespace zok;
using zok::test::chiamate;

namespace {

struct Banco {
    test::AmbienteFinestra amb;
    BrannocApp& app = amb.app;
    QPointer<EditorVecchioWindow> ed;
    Banco() {
        app.qsos_caricati = {
            nuovo_qso({{"call", "DL1AA"}, {"qso_date", "20240101"}, {"time_on", "1000"}, {"band", "20m"}, {"mode", "SSB"},
                       {"comment", "tnx"}, {"programid", "X"}}),
            nuovo_qso({{"call", "ak1bb"}, {"qso_date", "20240102"}, {"time_on", "1100"}, {"band", "40m"}, {"mode", "CW"}}),
            nuovo_qso({{"call", "F5CC"}, {"qso_date", "20240103"}, {"time_on", "1200"}, {"band", "20m"}, {"mode", "FT8"},
                       {"app_x", "1"}}),
            nuovo_qso({{"call", "BX2DD"}, {"qso_date", "20240104"}, {"time_on", "1300"}, {"band", "15m"}, {"mode", "SSB"}}),
            nuovo_qso({{"call", "EA3EE"}, {"qso_date", "20240105"}, {"time_on", "1400"}, {"band", "10m"}, {"mode", "CW"}})};
        app.filepath = amb.tmp.path("mio_log.adi");
        app._vista_segue_log();
        app._aggiorna_tree();
        app.apri_preview();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* e = qobject_cast<EditorVecchioWindow*>(w)) ed = e;
    }
    ~Banco() { delete ed; }
    void sel(const QList<int>& righe) {
        ed->tree->clearSelection();
        for (int r : righe)
            ed->tree->selectionModel()->select(ed->tree->model()->index(r, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QString cella(int r, int c) { return ed->tree->model()->index(r, c).data().toString(); }
    int righe_main() { return app.tree->model()->rowCount(); }
};

}  // namespace

// On top of the others only at first; it stays open once that ends.
TEST(EditorVecchioFinestra, RestaApertoDopoEssereStatoInPrimoPiano) {
    PianificatoreManuale pian;
    Banco b;
    ASSERT_TRUE(b.ed);
    EXPECT_TRUE(b.ed->isVisible());
    EXPECT_TRUE(b.ed->windowFlags() & Qt::WindowStaysOnTopHint);
    pian.avanza(100);
    EXPECT_TRUE(b.ed->isVisible());
    EXPECT_FALSE(b.ed->windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST(EditorVecchioFinestra, LogVuotoColonneETitolo) {
    {
        test::AmbienteFinestra amb;
        amb.app.apri_preview();
        ASSERT_EQ(amb.prompt.domande.size(), 1);
        EXPECT_EQ(amb.prompt.domande[0].titolo, QStringLiteral("Attenzione"));
        EXPECT_EQ(amb.prompt.domande[0].testo, QStringLiteral("Carica un file ADIF per editarlo"));
    }
    Banco b;
    ASSERT_TRUE(b.ed);
    EXPECT_EQ(b.ed->windowTitle(), QStringLiteral("Editor Log ADIF — mio_log.adi (5 QSO)"));
    EXPECT_EQ(b.ed->testo_info(), QStringLiteral("5 QSO — mio_log.adi"));
    EXPECT_EQ(b.ed->colonne(), (QStringList{"call", "qso_date", "time_on", "band", "mode", "comment", "app_x"}));
    QStringList intest;
    for (int c = 0; c < b.ed->tree->model()->columnCount(); ++c)
        intest << b.ed->tree->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(intest, (QStringList{"CALL", "QSO DATE", "TIME ON", "BAND", "MODE", "COMMENT", "APP X"}));
    EXPECT_EQ(b.ed->tree->columnWidth(0), 80);
    EXPECT_EQ(b.ed->tree->columnWidth(6), 60);
    EXPECT_EQ(b.cella(1, 0), QStringLiteral("ak1bb"));
    EXPECT_EQ(b.ed->pulsanti.size(), 12);
    EXPECT_EQ(b.ed->pulsanti.value("editor_su")->width(), 55);
}

TEST(EditorVecchioFinestra, ModificaSenzaCommentoESegnoNelLog) {
    Banco b;
    b.sel({1});
    QStringList campi;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Modifica QSO — ak1bb"));
        for (QLineEdit* e : d->findChildren<QLineEdit*>()) campi << e->objectName();
        d->findChild<QLineEdit*>(QStringLiteral("campo_call"))->setText(QStringLiteral("  AK1BB "));
        d->findChild<QPushButton*>(QStringLiteral("cm_salva"))->click();
    });
    b.app._log_modificato = false;
    b.ed->modifica();
    EXPECT_EQ(campi, (QStringList{"campo_call", "campo_qso_date", "campo_time_on", "campo_band", "campo_mode"}));
    EXPECT_EQ(b.app.qsos_caricati[1]->get(u"call"), QStringLiteral("AK1BB"));
    EXPECT_TRUE(b.app._log_modificato);
    EXPECT_TRUE(b.ed->windowTitle().endsWith(QStringLiteral(" *")));
    // Not exactly one row: a warning.
    b.sel({0, 1});
    b.ed->modifica();
    EXPECT_EQ(b.amb.prompt.ultima("avviso")->testo, QStringLiteral("Seleziona esattamente una riga."));
}

TEST(EditorVecchioFinestra, CancellaDopoUnOrdinamentoTogliQuelliMostrati) {
    Banco b;
    b.ed->_sort_preview(0);  // by call, case folded: ak1bb, BX2DD, DL1AA, EA3EE, F5CC
    EXPECT_EQ(chiamate(b.ed->righe()), (QStringList{"ak1bb", "BX2DD", "DL1AA", "EA3EE", "F5CC"}));
    EXPECT_EQ(chiamate(b.app.qsos_caricati).first(), QStringLiteral("DL1AA"));  // the log's order is unchanged
    b.sel({0, 1, 4});
    b.ed->cancella();  // answered No
    EXPECT_EQ(b.amb.prompt.ultima("si_no")->testo, QStringLiteral("Cancellare 3 QSO?"));
    EXPECT_EQ(b.app.qsos_caricati.size(), 5);
    b.amb.prompt.si_no.enqueue(true);
    b.ed->cancella();
    EXPECT_EQ(chiamate(b.app.qsos_caricati), (QStringList{"DL1AA", "EA3EE"}));
    EXPECT_EQ(b.app.qsos_filtrati, b.app.qsos_caricati);
    EXPECT_EQ(b.righe_main(), 2);
    EXPECT_TRUE(b.app._log_modificato);
    EXPECT_EQ(chiamate(b.ed->righe()), (QStringList{"DL1AA", "EA3EE"}));  // log order again
    b.ed->tree->clearSelection();
    b.ed->cancella();
    EXPECT_EQ(b.amb.prompt.ultima("avviso")->testo, QStringLiteral("Seleziona almeno una riga."));
}

TEST(EditorVecchioFinestra, DuplicaIndipendenteESpostamenti) {
    Banco b;
    b.sel({0});
    b.ed->duplica();
    ASSERT_EQ(b.app.qsos_caricati.size(), 6);
    EXPECT_EQ(chiamate(b.app.qsos_caricati).mid(0, 2), (QStringList{"DL1AA", "DL1AA"}));
    EXPECT_NE(b.app.qsos_caricati[0], b.app.qsos_caricati[1]);
    b.app.qsos_caricati[1]->set(u"call", QStringLiteral("COPY"));
    EXPECT_EQ(b.app.qsos_caricati[0]->get(u"call"), QStringLiteral("DL1AA"));
    EXPECT_EQ(b.ed->selezionati(), QsoList{b.app.qsos_caricati[1]});  // the copy is selected

    const QsoList prima = b.app.qsos_caricati;
    b.sel({0});
    b.ed->su();  // first: nothing
    b.sel({5});
    b.ed->giu();  // last: nothing
    b.sel({1, 2});
    b.ed->su();  // two rows: nothing
    EXPECT_EQ(b.app.qsos_caricati, prima);
    EXPECT_TRUE(b.amb.prompt.domande.isEmpty());
    b.sel({2});
    b.ed->su();
    EXPECT_EQ(chiamate(b.app.qsos_caricati).mid(0, 3), (QStringList{"DL1AA", "ak1bb", "COPY"}));
    EXPECT_EQ(b.ed->selezionati(), QsoList{prima[2]});
    b.ed->giu();
    EXPECT_EQ(b.app.qsos_caricati, prima);
}

TEST(EditorVecchioFinestra, ImpostaColonnaTuttiVuotoESoloSelezionati) {
    Banco b;
    auto esegui = [&](const QString& intest, const QString& valore, bool solo) {
        QTimer::singleShot(0, [=] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(d);
            d->findChild<QComboBox*>(QStringLiteral("colonna"))->setCurrentText(intest);
            d->findChild<QLineEdit*>(QStringLiteral("valore"))->setText(valore);
            if (solo) d->findChild<QRadioButton*>(QStringLiteral("solo_selezionati"))->setChecked(true);
            d->findChild<QPushButton*>(QStringLiteral("editor_applica"))->click();
        });
        b.ed->imposta_colonna();
    };
    // The whole log: a question first; No changes nothing.
    const QList<QsoRecord> prima = [&] {
        QList<QsoRecord> l;
        for (const QsoPtr& q : b.app.qsos_caricati) l << *q;
        return l;
    }();
    esegui(QStringLiteral("CALL"), QString(), false);
    ASSERT_EQ(b.amb.prompt.conta("si_no"), 1);
    EXPECT_EQ(b.amb.prompt.ultima("si_no")->titolo, QStringLiteral("Conferma"));
    EXPECT_EQ(b.amb.prompt.ultima("si_no")->testo,
              QStringLiteral("Scrivere un valore vuoto nel campo CALL di tutti i 5 QSO del log?\n\n"
                             "Il valore che ogni QSO ha ora in CALL andrà perso: l'editor non ha Annulla."));
    for (int i = 0; i < prima.size(); ++i) EXPECT_EQ(b.app.qsos_caricati[i]->get(u"call"), prima[i].get(u"call"));
    EXPECT_FALSE(b.ed->modificato());
    EXPECT_EQ(b.amb.prompt.conta("info"), 0);
    b.amb.prompt.si_no.enqueue(true);
    esegui(QStringLiteral("COMMENT"), QString(), false);
    EXPECT_TRUE(b.amb.prompt.ultima("si_no")->testo.startsWith(
        QStringLiteral("Scrivere un valore vuoto nel campo COMMENT di tutti i 5 QSO")));
    for (const QsoPtr& q : b.app.qsos_caricati) {
        EXPECT_TRUE(q->contiene(u"comment"));
        EXPECT_EQ(q->get(u"comment"), QString());
    }
    EXPECT_EQ(b.amb.prompt.ultima("info")->testo, QStringLiteral("Colonna COMMENT aggiornata su 5 QSO."));
    b.sel({1, 3});
    esegui(QStringLiteral("BAND"), QStringLiteral(" 6m "), true);
    EXPECT_EQ(b.app.qsos_caricati[1]->get(u"band"), QStringLiteral(" 6m "));  // as typed
    EXPECT_EQ(b.app.qsos_caricati[3]->get(u"band"), QStringLiteral(" 6m "));
    EXPECT_EQ(b.app.qsos_caricati[0]->get(u"band"), QStringLiteral("20m"));
    EXPECT_EQ(b.amb.prompt.ultima("info")->testo, QStringLiteral("Colonna BAND aggiornata su 2 QSO."));
    EXPECT_EQ(b.amb.prompt.conta("si_no"), 2);  // the selected rows: no question
    // A value is named as typed.
    b.amb.prompt.si_no.enqueue(true);
    esegui(QStringLiteral("COMMENT"), QStringLiteral("tnx QSO"), false);
    EXPECT_TRUE(b.amb.prompt.ultima("si_no")->testo.startsWith(QStringLiteral("Scrivere «tnx QSO» nel campo COMMENT di tutti")));
    EXPECT_EQ(b.app.qsos_caricati[4]->get(u"comment"), QStringLiteral("tnx QSO"));
}

TEST(EditorVecchioFinestra, CabrilloSenzaSelezioneEDiUnaListaVuota) {
    Banco b;
    b.app.entry_owner->setText(QStringLiteral("IK1ABC"));
    b.ed->tree->clearSelection();
    b.ed->esporta_cbr();
    auto* d = qobject_cast<CabrilloExportDialog*>(b.ed->dialogo_aperto.data());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Esporta Cabrillo"));
    EXPECT_EQ(d->size(), QSize(460, 420));
    const QString dest = b.amb.tmp.path("gara.cbr");
    b.amb.prompt.file.enqueue(dest);
    d->pulsante_genera()->click();
    QByteArray testo = test::CartellaTemp::leggi(dest);
    EXPECT_EQ(testo.count("\nQSO: "), 5);
    EXPECT_EQ(b.amb.prompt.ultima("info")->testo, QStringLiteral("5 QSO in Cabrillo:\ngara.cbr"));
    EXPECT_TRUE(b.amb.tmp.shell.aperti.isEmpty());  // not opened
    EXPECT_FALSE(b.ed->modificato());

    // Every QSO deleted: the file has its header lines and the end only.
    b.sel({0, 1, 2, 3, 4});
    b.amb.prompt.si_no.enqueue(true);
    b.ed->cancella();
    ASSERT_TRUE(b.app.qsos_caricati.isEmpty());
    b.ed->esporta_cbr();
    d = qobject_cast<CabrilloExportDialog*>(b.ed->dialogo_aperto.data());
    ASSERT_TRUE(d);
    const QString vuoto = b.amb.tmp.path("vuoto.cbr");
    b.amb.prompt.file.enqueue(vuoto);
    d->pulsante_genera()->click();
    testo = test::CartellaTemp::leggi(vuoto);
    EXPECT_TRUE(testo.startsWith("START-OF-LOG: 3.0"));
    EXPECT_TRUE(testo.trimmed().endsWith("END-OF-LOG:"));
    EXPECT_FALSE(testo.contains("QSO:"));
}

TEST(EditorVecchioFinestra, EsportaSelezionatiComeAdif) {
    Banco b;
    b.ed->_sort_preview(0);
    b.sel({0, 2});
    const QString dest = b.amb.tmp.path("sel.adif");
    b.amb.prompt.file.enqueue(dest);
    b.ed->esporta_selezionati();
    EXPECT_EQ(b.amb.prompt.ultima("salva_file")->titolo, QStringLiteral("Esporta 2 QSO selezionati"));
    const QByteArray testo = test::CartellaTemp::leggi(dest);
    EXPECT_LT(testo.indexOf("ak1bb"), testo.indexOf("DL1AA"));  // the table's order
    EXPECT_EQ(testo.count("<EOR>"), 2);
    EXPECT_EQ(b.amb.prompt.ultima("info")->testo, QStringLiteral("2 QSO salvati in:\nsel.adif"));
}

TEST(EditorVecchioFinestra, ImportCbrAccodaEChiudiConOgniRisposta) {
    Banco b;
    const QString cbr = b.amb.tmp.scrivi("g.cbr", "START-OF-LOG: 3.0\nCALLSIGN: IK1ABC\n"
                                                  "QSO: 14025 CW 2024-01-15 0900 IK1ABC 599 001 K2BB 599 015\n"
                                                  "END-OF-LOG:\n");
    b.amb.prompt.file.enqueue(cbr);
    b.ed->importa_cbr();
    EXPECT_EQ(chiamate(b.app.qsos_caricati).last(), QStringLiteral("K2BB"));
    EXPECT_EQ(b.app.qsos_caricati.size(), 6);
    EXPECT_EQ(b.righe_main(), 6);
    EXPECT_EQ(b.amb.prompt.ultima("info")->testo, QStringLiteral("1 QSO importati dal file Cabrillo.\ng.cbr"));
    const QString vuoto = b.amb.tmp.scrivi("v.cbr", "START-OF-LOG: 3.0\nEND-OF-LOG:\n");
    b.amb.prompt.file.enqueue(vuoto);
    b.ed->importa_cbr();
    EXPECT_EQ(b.amb.prompt.ultima("avviso")->testo, QStringLiteral("Nessun QSO trovato nel file Cabrillo."));

    // A filter is active; Close answered Cancel, then No: the filter stays.
    b.app._imposta_filtro({b.app.qsos_caricati[0]});
    b.app._aggiorna_tree();
    b.amb.prompt.si_no_annulla.enqueue(Risposta::Annulla);
    b.ed->chiudi();
    EXPECT_TRUE(b.ed->isVisible());
    b.amb.prompt.si_no_annulla.enqueue(Risposta::No);
    b.ed->chiudi();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(b.ed);
    EXPECT_TRUE(b.app._filtro_attivo);
    EXPECT_EQ(b.app.qsos_filtrati.size(), 1);
}

TEST(EditorVecchioFinestra, ChiudiSenzaFiltroNonChiedeNiente) {
    Banco b;
    b.sel({0});
    b.ed->duplica();
    ASSERT_TRUE(b.ed->modificato());
    b.ed->chiudi();  // the change is in the log, and the main table shows all of it
    EXPECT_EQ(b.amb.prompt.conta("si_no_annulla"), 0);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(b.ed);
    EXPECT_EQ(b.app.qsos_caricati.size(), 6);
}

TEST(EditorVecchioFinestra, ChiudiConSiApplicaEToglieIlFiltro) {
    Banco b;
    b.app._imposta_filtro({b.app.qsos_caricati[0], b.app.qsos_caricati[1]});
    b.app._aggiorna_tree();
    b.sel({0});
    b.amb.prompt.si_no.enqueue(true);
    b.ed->cancella();
    // With a filter active the deleted record leaves the view as well.
    EXPECT_EQ(chiamate(b.app.qsos_filtrati), QStringList{"ak1bb"});
    EXPECT_EQ(b.righe_main(), 1);
    b.amb.prompt.si_no_annulla.enqueue(Risposta::Si);
    b.ed->chiudi();
    ASSERT_EQ(b.amb.prompt.conta("si_no_annulla"), 1);
    EXPECT_EQ(b.amb.prompt.ultima("si_no_annulla")->titolo, QStringLiteral("Chiudi editor"));
    EXPECT_TRUE(b.amb.prompt.ultima("si_no_annulla")->testo.contains(
        QStringLiteral("Sì: toglie il filtro e mostra tutto il log, poi chiude.")));
    EXPECT_FALSE(b.app._filtro_attivo);
    EXPECT_EQ(b.app.qsos_filtrati, b.app.qsos_caricati);
    EXPECT_EQ(b.righe_main(), 4);
    EXPECT_EQ(b.amb.prompt.ultima("info")->titolo, QStringLiteral("Applicate"));
    EXPECT_EQ(b.amb.prompt.ultima("info")->testo,
              QStringLiteral("Modifiche applicate al log in memoria.\n4 QSO totali.\n\nUsa Salva ADIF per salvare su disco."));
}

TEST(EditorVecchioFinestra, UnAltraFinestraAccodaENelFrattempoIlRecordSparisce) {
    Banco b;
    // The Add QSO window appends and the main table is refreshed.
    const QsoPtr nuovo = nuovo_qso({{"call", "NEW1"}, {"qso_date", "20240106"}});
    b.app.qsos_caricati << nuovo;
    b.app._vista_segue_log();
    b.app._aggiorna_tree();
    EXPECT_EQ(b.ed->righe().size(), 6u);
    EXPECT_EQ(b.ed->windowTitle(), QStringLiteral("Editor Log ADIF — mio_log.adi (6 QSO)"));
    // A refresh that changes no records keeps the sort and the selection.
    b.ed->_sort_preview(0);
    b.sel({2});
    const QsoList scelto = b.ed->selezionati();
    const QsoList ordine = b.ed->righe();
    b.app._aggiorna_tree();
    EXPECT_EQ(b.ed->righe(), ordine);
    EXPECT_EQ(b.ed->selezionati(), scelto);
    // A selected row whose record leaves the log elsewhere is skipped.
    const QsoPtr via = b.app.qsos_caricati[1];
    b.ed->seleziona({via});
    b.app.qsos_caricati.removeAt(1);  // no refresh yet
    b.ed->duplica();
    EXPECT_EQ(b.app.qsos_caricati.size(), 5);
    EXPECT_FALSE(b.app.qsos_caricati.contains(via));
    EXPECT_EQ(b.ed->righe().size(), 5u);  // the table reloaded
    // The sort then a move: the move follows the log's order.
    b.ed->_sort_preview(0);
    b.sel({0});  // BX2DD shown first, fourth... in the log
    const QsoPtr bx = b.ed->selezionati()[0];
    b.ed->su();
    EXPECT_EQ(b.app.qsos_caricati.indexOf(bx), 1);
}

TEST(EditorVecchioFinestra, NormalizzaTogliIlFiltroECorreggeLaBandaSatellite) {
    Banco b;
    b.app.qsos_caricati[0]->set(u"prop_mode", QStringLiteral("SAT"));
    b.app.qsos_caricati[0]->set(u"sat_name", QStringLiteral("SO-50"));
    b.app.qsos_caricati[0]->set(u"band", QStringLiteral("infm"));
    b.app._imposta_filtro({b.app.qsos_caricati[1]});
    b.app.entry_search->setText(QStringLiteral("ak1"));
    b.app._aggiorna_tree();
    b.app._log_modificato = false;
    b.ed->normalizza();
    EXPECT_EQ(b.app.qsos_caricati[0]->get(u"band").toLower(), QStringLiteral("2m"));
    EXPECT_FALSE(b.app._filtro_attivo);
    EXPECT_TRUE(b.app.entry_search->text().isEmpty());
    EXPECT_EQ(b.app.lbl_filtri->text(), QStringLiteral("Nessun filtro attivo"));
    EXPECT_EQ(b.righe_main(), 5);
    EXPECT_TRUE(b.app._log_modificato);
    EXPECT_TRUE(b.ed->modificato());
    // Phase 2 asks for the missing fields in its own window, or reports.
    if (auto* d = b.app.findChild<QWidget*>(QStringLiteral("completa_campi"))) d->close();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("completa_campi")) w->close();
}
