// The export queue in the main window: marks, Shift ranges, Select all, the
// queue window, the export of the queue, delete and undo.
#include "gui/dialogs/coda_export_dialog.h"
#include "gui/main_window.h"
#include "gui/qso_table_model.h"

#include "ambiente_finestra.h"
#include "support/qso_util.h"

#include <QApplication>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>

using namespace zok;
using test::chiamate;

namespace {

QsoList log_n(int n, int primo = 0) {
    QsoList l;
    for (int i = primo; i < primo + n; ++i)
        l << nuovo_qso({{"call", QStringLiteral("K%1AA").arg(i)},
                        {"qso_date", QStringLiteral("2024%1").arg(101 + i % 28, 4, 10, QChar(u'0'))},
                        {"time_on", QStringLiteral("%1").arg(1000 + i % 60, 4, 10, QChar(u'0'))},
                        {"band", "20m"},
                        {"mode", "SSB"}});
    return l;
}

QsoList copia_profonda(const QsoList& l) {
    QsoList out;
    for (const QsoPtr& q : l) out << std::make_shared<QsoRecord>(*q);
    return out;
}

struct Finestra : test::AmbienteFinestra {
    explicit Finestra(const QsoList& log) {
        app.resize(1500, 900);
        app.qsos_caricati = log;
        app.qsos_filtrati = log;
        app._aggiorna_tree();
    }
    QString cella_n(int riga) { return app._modello_tree->testo(riga, colonna_da_id(QStringLiteral("n"))); }
    int riga_di(int indice) {
        for (int r = 0; r < app._modello_tree->rowCount(); ++r)
            if (app._modello_tree->indice(r) == indice) return r;
        return -1;
    }
    void clic_n(int riga, Qt::KeyboardModifiers mod) {
        QWidget* vp = app.tree->viewport();
        const QPoint p = app.tree->visualRect(app._modello_tree->index(riga, colonna_da_id(QStringLiteral("n")))).center();
        QMouseEvent press(QEvent::MouseButtonPress, p, vp->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, mod);
        QApplication::sendEvent(vp, &press);
        QMouseEvent rel(QEvent::MouseButtonRelease, p, vp->mapToGlobal(p), Qt::LeftButton, Qt::NoButton, mod);
        QApplication::sendEvent(vp, &rel);
    }
};

}  // namespace

TEST(CodaFinestra, CtrlClickSegnaESmarca) {
    Finestra f(log_n(8));
    EXPECT_FALSE(f.app.btn_vedi_coda->isEnabled());
    f.clic_n(4, Qt::ControlModifier);
    EXPECT_EQ(f.cella_n(4), QStringLiteral("✓"));
    EXPECT_EQ(f.app.lbl_selezione->text(), QStringLiteral("📋 1 in coda"));
    f.app.show();
    test::salva_png(&f.app, "coda_marcata.png");
    for (QPushButton* b : {f.app.btn_vedi_coda, f.app.btn_esporta_sel, f.app.btn_elimina_sel, f.app.btn_desel})
        EXPECT_TRUE(b->isEnabled());
    f.clic_n(4, Qt::ControlModifier);
    EXPECT_EQ(f.cella_n(4), QStringLiteral("5"));
    EXPECT_EQ(f.app.lbl_selezione->text(), QString());
    EXPECT_FALSE(f.app.btn_esporta_sel->isEnabled());
    EXPECT_FALSE(f.app.btn_desel->isEnabled());
}

TEST(CodaFinestra, IntervalloShiftPerIndiceAncheDopoUnOrdinamento) {
    Finestra f(log_n(10));
    f.clic_n(f.riga_di(2), Qt::ControlModifier);
    f.app._sort_tree(QStringLiteral("call"));
    f.app._sort_tree(QStringLiteral("call"));  // descending: rows no longer in list order
    f.clic_n(f.riga_di(7), Qt::ShiftModifier);
    EXPECT_EQ(chiamate(f.app._coda_export.lista()),
              (QStringList{"K2AA", "K3AA", "K4AA", "K5AA", "K6AA", "K7AA"}));
    for (int i = 2; i <= 7; ++i) EXPECT_EQ(f.cella_n(f.riga_di(i)), QStringLiteral("✓"));
    EXPECT_EQ(f.cella_n(f.riga_di(8)), QStringLiteral("9"));
    // A further Shift+click inside the range adds nothing and moves the anchor.
    f.clic_n(f.riga_di(4), Qt::ShiftModifier);
    EXPECT_EQ(f.app._coda_export.size(), 6);
    EXPECT_EQ(f.app._ultima_riga_toggle, 4);
    // Without an anchor a Shift+click toggles one row.
    f.app._deseleziona_qso();
    f.clic_n(f.riga_di(9), Qt::ShiftModifier);
    EXPECT_EQ(chiamate(f.app._coda_export.lista()), QStringList{"K9AA"});
}

TEST(CodaFinestra, SelezionaTuttiOltreLeRigheMostrate) {
    Finestra f(log_n(1200));
    f.app.sw_solo500->setChecked(true);
    ASSERT_EQ(f.app._modello_tree->rowCount(), 500);
    f.app._seleziona_tutti_visibili();
    EXPECT_EQ(f.app.lbl_selezione->text(), QStringLiteral("📋 1200 in coda"));
    EXPECT_EQ(f.cella_n(0), QStringLiteral("✓"));
    EXPECT_EQ(f.app._ultima_riga_toggle, 1199);
}

TEST(CodaFinestra, LaCodaSopravviveAllaRicercaEAllaRicarica) {
    const QsoList log = log_n(6);
    Finestra f(log);
    for (int i : {1, 3, 5}) f.app._toggle_coda_export(log[i]);
    f.app.entry_search->setText(QStringLiteral("K3"));
    f.app._esegui_ricerca();
    ASSERT_EQ(f.app._modello_tree->rowCount(), 1);
    EXPECT_EQ(f.cella_n(0), QStringLiteral("✓"));
    // A reload that rebuilt equal records keeps their marks.
    const QsoList ricaricato = copia_profonda(log);
    f.app._imposta_log_aperto(ricaricato, f.tmp.path() + QStringLiteral("/log.adi"));
    EXPECT_EQ(f.app._coda_export.size(), 3);
    EXPECT_EQ(f.cella_n(f.riga_di(3)), QStringLiteral("✓"));
    EXPECT_EQ(f.cella_n(f.riga_di(2)), QStringLiteral("3"));
    // The queue gives the log's own records.
    EXPECT_EQ(f.app._qsos_da_selezione(), (QsoList{ricaricato[1], ricaricato[3], ricaricato[5]}));
}

TEST(CodaFinestra, DueRecordUgualiMostranoEntrambiIlSegno) {
    QsoList log = log_n(3);
    log << std::make_shared<QsoRecord>(*log[1]);
    Finestra f(log);
    f.clic_n(1, Qt::ControlModifier);
    EXPECT_EQ(f.cella_n(1), QStringLiteral("✓"));
    EXPECT_EQ(f.cella_n(3), QStringLiteral("✓"));
    f.clic_n(3, Qt::ControlModifier);
    EXPECT_TRUE(f.app._coda_export.isEmpty());
    EXPECT_EQ(f.cella_n(1), QStringLiteral("2"));
}

TEST(CodaFinestra, LaFinestraSiChiudeConLUltimaX) {
    const QsoList log = log_n(3);
    Finestra f(log);
    f.app._toggle_coda_export(log[0]);
    f.app._toggle_coda_export(log[2]);
    CodaExportDialog dlg(&f.app);
    dlg.show();
    EXPECT_EQ(dlg.findChildren<QPushButton*>(QStringLiteral("coda_x")).size(), 2);
    EXPECT_EQ(CodaExportDialog::testo_riga(*log[2]), QStringLiteral("K2AA  —  03/01/2024 1002  —  20M/SSB"));
    dlg.findChildren<QPushButton*>(QStringLiteral("coda_x"))[0]->click();
    QApplication::processEvents();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(f.app._coda_export.lista(), QsoList{log[2]});
    EXPECT_EQ(f.cella_n(0), QStringLiteral("1"));
    dlg.findChildren<QPushButton*>(QStringLiteral("coda_x"))[0]->click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(f.app._coda_export.isEmpty());
    test::salva_png(&dlg, "coda_export.png");
}

TEST(CodaFinestra, EsportaSubsetConComandiFinti) {
    const QsoList log = log_n(6);
    Finestra f(log);
    f.app.entry_search->setText(QStringLiteral("K1"));
    f.app._esegui_ricerca();
    const QString etichetta = f.app.lbl_filtri->text(), stile = f.app.lbl_filtri->styleSheet();
    const QsoList vista = f.app.qsos_filtrati;
    struct Caso {
        const char* nome;
        bool lancia;
        bool tardi;
    } casi[] = {{"ends", false, false}, {"throws", true, false}, {"finishes later", false, true}};
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        f.app._toggle_coda_export(log[2]);
        f.app._toggle_coda_export(log[4]);
        QsoList vista_dal_comando;
        std::function<void()> fine;
        f.app._esporta_con_subset(f.app._qsos_da_selezione(), [&] {
            vista_dal_comando = f.app._qsos_attivi();
            if (c.tardi) fine = f.app._trattieni_subset();
            if (c.lancia) throw std::runtime_error("disco pieno");
        });
        EXPECT_EQ(vista_dal_comando, (QsoList{log[2], log[4]}));
        if (c.tardi) {
            // Until the late command has taken its QSOs the subset stays active.
            EXPECT_EQ(f.app._qsos_attivi(), (QsoList{log[2], log[4]}));
            fine();
            fine();  // a second call changes nothing
        }
        EXPECT_EQ(f.app.qsos_filtrati, vista);
        EXPECT_TRUE(f.app._filtro_attivo);
        EXPECT_EQ(f.app.lbl_filtri->text(), etichetta);
        EXPECT_EQ(f.app.lbl_filtri->styleSheet(), stile);
        EXPECT_TRUE(f.app._coda_export.isEmpty());
        EXPECT_EQ(f.app._modello_tree->rowCount(), 1);
        EXPECT_EQ(f.app.lbl_selezione->text(), QString());
    }
    EXPECT_EQ(f.prompt.conta(QStringLiteral("errore")), 1);
    EXPECT_TRUE(f.prompt.ultima(QStringLiteral("errore"))->testo.contains(QStringLiteral("disco pieno")));
}

TEST(CodaFinestra, EliminaLaCodaNonLaSelezioneEAnnulla) {
    const QsoList log = log_n(6);
    Finestra f(log);
    f.app.tree->selectionModel()->select(f.app._modello_tree->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    f.app._toggle_coda_export(log[2]);
    f.app._toggle_coda_export(log[4]);
    f.prompt.si_no.enqueue(true);
    f.app._elimina_selezione();
    EXPECT_EQ(chiamate(f.app.qsos_caricati), (QStringList{"K0AA", "K1AA", "K3AA", "K5AA"}));
    EXPECT_EQ(f.app._qsos_attivi(), f.app.qsos_caricati);
    EXPECT_TRUE(f.app._log_modificato);
    EXPECT_TRUE(f.app._coda_export.isEmpty());
    EXPECT_EQ(f.prompt.ultima(QStringLiteral("info"))->testo, QStringLiteral("2 QSO eliminati dal log."));
    EXPECT_TRUE(f.app.btn_undo_main->isEnabled());
    // Undo puts them back in their places and keeps the mark.
    f.app._log_modificato = false;
    f.app._undo_main();
    EXPECT_EQ(f.app.qsos_caricati, log);
    EXPECT_EQ(f.app._modello_tree->rowCount(), 6);
    EXPECT_TRUE(f.app._log_modificato);
    EXPECT_FALSE(f.app.btn_undo_main->isEnabled());
    f.app._undo_main();
    EXPECT_EQ(f.prompt.ultima(QStringLiteral("info"))->testo, QStringLiteral("Nessuna operazione da annullare."));
}

TEST(CodaFinestra, EliminaDopoUnaRicercaTogliIlRecordScelto) {
    const QsoList log = log_n(6);
    Finestra f(log);
    f.app.tree->selectionModel()->select(f.app._modello_tree->index(3, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // A search keystroke between the selection and the delete moves the rows.
    f.app.entry_search->setText(QStringLiteral("K3"));
    f.app._esegui_ricerca();
    f.app.entry_search->setText(QStringLiteral("K"));
    f.app._esegui_ricerca();
    f.prompt.si_no.enqueue(true);
    f.app._elimina_selezione();
    EXPECT_EQ(chiamate(f.app.qsos_caricati), (QStringList{"K0AA", "K1AA", "K2AA", "K4AA", "K5AA"}));
    EXPECT_EQ(f.prompt.ultima(QStringLiteral("si_no"))->testo.left(27), QStringLiteral("Eliminare 1 QSO selezionati"));
}

TEST(CodaFinestra, EliminaDopoUnaRicaricaTogliIRecordUguali) {
    const QsoList log = log_n(5);
    Finestra f(log);
    f.app._toggle_coda_export(log[1]);
    f.app._toggle_coda_export(log[3]);
    const QsoList ricaricato = copia_profonda(log);
    f.app._imposta_log_aperto(ricaricato, f.tmp.path() + QStringLiteral("/log.adi"));
    f.prompt.si_no.enqueue(true);
    f.app._elimina_selezione();
    EXPECT_EQ(chiamate(f.app.qsos_caricati), (QStringList{"K0AA", "K2AA", "K4AA"}));
    EXPECT_EQ(f.prompt.ultima(QStringLiteral("info"))->testo, QStringLiteral("2 QSO eliminati dal log."));
}

TEST(CodaFinestra, DieciIstantaneeEAnnullaTieneLeModificheDeiCampi) {
    const QsoList log = log_n(12);
    Finestra f(log);
    for (int i = 0; i < 11; ++i) {
        f.app._toggle_coda_export(f.app.qsos_caricati.first());
        f.prompt.si_no.enqueue(true);
        f.app._elimina_selezione();
    }
    EXPECT_EQ(f.app.qsos_caricati.size(), 1);
    EXPECT_EQ(f.app._undo_stack.size(), 10);
    // A field edit after the deletions survives the undo.
    f.app.qsos_caricati[0]->set(u"name", QStringLiteral("Mario"));
    for (int i = 0; i < 10; ++i) f.app._undo_main();
    EXPECT_EQ(chiamate(f.app.qsos_caricati).first(), QStringLiteral("K1AA"));  // the first deletion is gone for good
    EXPECT_EQ(f.app.qsos_caricati.size(), 11);
    EXPECT_EQ(log[11]->get(u"name"), QStringLiteral("Mario"));
}

TEST(CodaFinestra, AnnullaConRicercaMostraTuttoIlLog) {
    const QsoList log = log_n(4);
    Finestra f(log);
    f.app._push_undo();
    f.app.entry_search->setText(QStringLiteral("K2"));
    f.app._esegui_ricerca();
    f.app._undo_main();
    EXPECT_EQ(f.app._modello_tree->rowCount(), 4);
    EXPECT_EQ(f.app.entry_search->text(), QStringLiteral("K2"));
    // A new file empties the stack.
    f.app._push_undo();
    f.app._imposta_log_aperto(log_n(2), f.tmp.path() + QStringLiteral("/altro.adi"));
    EXPECT_TRUE(f.app._undo_stack.isEmpty());
    EXPECT_FALSE(f.app.btn_undo_main->isEnabled());
}
