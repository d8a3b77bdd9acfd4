// The duplicate finder offscreen: ticks, deletions, undo and the main table.
#include "gui/dialogs/dupe_check.h"

#include "ambiente_finestra.h"
#include "gui/qso_table_model.h"
#include "qso_util.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace zok;
using zok::test::chiamate;

namespace {

QsoPtr q(const char* call, const char* ora, const char* banda = "20m") {
    return nuovo_qso({{"call", call}, {"qso_date", "20240101"}, {"time_on", ora}, {"band", banda}, {"mode", "SSB"}});
}

struct Banco {
    test::AmbienteFinestra amb;
    BrannocApp& app = amb.app;
    DuplicatiDialog* d = nullptr;
    Banco() {
        // Two groups of three and one of two, plus a loner.
        app.qsos_caricati = {q("A", "1000"), q("B", "1200"), q("A", "1001"), q("C", "1300"), q("B", "1201"),
                             q("A", "1002"), q("B", "1202"), q("C", "1301"), q("D", "0800")};
        app._vista_segue_log();
        app._aggiorna_tree();
        d = new DuplicatiDialog(&app, &app);
        d->resize(920, 640);
        d->show();
        QApplication::processEvents();
    }
    ~Banco() { delete d; }
    QPoint centro(int riga, int col) {
        d->tree->scrollTo(d->tree->model()->index(riga, col));
        return d->tree->visualRect(d->tree->model()->index(riga, col)).center();
    }
    void clic(int riga, int col, Qt::KeyboardModifiers mod = Qt::NoModifier) {
        QTest::mouseClick(d->tree->viewport(), Qt::LeftButton, mod, centro(riga, col));
    }
    QString cella(int riga, int col) { return d->tree->model()->index(riga, col).data().toString(); }
};

}  // namespace

TEST(FinestraDuplicati, RicercaRigheEColori) {
    Banco b;
    EXPECT_EQ(b.d->windowTitle(), QStringLiteral("Ricerca QSO Duplicati"));
    EXPECT_EQ(b.d->lbl_risultato->text(), QStringLiteral("Premi 'Cerca' per avviare la ricerca"));
    EXPECT_FALSE(b.d->btn_undo->isEnabled());
    QStringList intest;
    for (int c = 0; c < b.d->tree->model()->columnCount(); ++c)
        intest << b.d->tree->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(intest, (QStringList{"Sel", "Gruppo", "Data", "UTC", "Callsign", "Banda", "Modo", "RST TX", "RST RX",
                                   "Country", "🗑"}));
    b.d->btn_cerca->click();
    ASSERT_EQ(b.d->righe().size(), 8u);
    EXPECT_EQ(b.d->lbl_risultato->text(),
              QStringLiteral("⚠️  Trovati 3 gruppi di duplicati (8 QSO coinvolti) — evidenziati per colore"));
    EXPECT_EQ(b.cella(0, 0), QStringLiteral("☐"));
    EXPECT_EQ(b.cella(1, 0), QStringLiteral("☑"));
    EXPECT_EQ(b.cella(3, 1), QStringLiteral("#2"));
    EXPECT_EQ(b.cella(3, 3), QStringLiteral("12:00"));
    EXPECT_EQ(b.cella(0, 2), QStringLiteral("01/01/2024"));
    EXPECT_EQ(b.d->_iid_to_qso(QStringLiteral("g2_1")), b.app.qsos_caricati[7]);
    EXPECT_TRUE(b.d->_sel(QStringLiteral("g2_1")));
    EXPECT_FALSE(b.d->_sel(QStringLiteral("g2_0")));
    const auto colore = [&](int r) {
        return b.d->tree->model()->index(r, 4).data(Qt::BackgroundRole).value<QColor>().name().toUpper();
    };
    EXPECT_EQ(colore(0), QStringLiteral("#FED7D7"));
    EXPECT_EQ(colore(3), QStringLiteral("#FEEBC8"));
    EXPECT_EQ(colore(6), QStringLiteral("#C6F6D5"));
    // The main table keeps its own look.
    EXPECT_FALSE(b.app.tree->styleSheet().contains(QStringLiteral("#F7FAFC")));

    b.d->var_tolleranza->setChecked(false);
    b.d->var_call->setChecked(false);
    b.d->var_data->setChecked(false);
    b.d->var_banda->setChecked(false);
    b.d->var_modo->setChecked(false);
    b.d->cerca();
    EXPECT_EQ(b.d->righe().size(), 9u);  // every box off: one group
}

TEST(FinestraDuplicati, NessunDuplicato) {
    Banco b;
    b.d->entry_minuti->setText(QStringLiteral("-1"));
    b.d->cerca();
    EXPECT_TRUE(b.d->righe().empty());
    EXPECT_EQ(b.d->lbl_risultato->text(), QStringLiteral("✅ Nessun duplicato trovato!"));
}

TEST(FinestraDuplicati, LaPrimaColonnaSpuntaSenzaSelezionare) {
    Banco b;
    b.d->cerca();
    b.clic(0, 0);
    EXPECT_TRUE(b.d->_sel(QStringLiteral("g0_0")));
    EXPECT_FALSE(b.d->tree->selectionModel()->hasSelection());
    b.clic(1, 0);
    EXPECT_FALSE(b.d->_sel(QStringLiteral("g0_1")));
    // Another column selects as usual.
    b.clic(2, 4);
    EXPECT_EQ(b.d->tree->selectionModel()->selectedRows().size(), 1);
    b.d->btn_sel_tranne->click();
    EXPECT_FALSE(b.d->_sel(QStringLiteral("g0_0")));
    EXPECT_TRUE(b.d->_sel(QStringLiteral("g0_1")));
    EXPECT_EQ(b.cella(0, 0), QStringLiteral("☐"));
}

TEST(FinestraDuplicati, CestinoSuUnaRigaSelezionataEliminaLaSelezioneEUndo) {
    Banco b;
    const QsoList prima = b.app.qsos_caricati;
    b.d->cerca();
    b.clic(0, 4);
    b.clic(1, 4, Qt::ControlModifier);
    b.clic(3, 4, Qt::ControlModifier);
    ASSERT_EQ(b.d->tree->selectionModel()->selectedRows().size(), 3);
    b.app._log_modificato = false;
    b.clic(1, 10);
    EXPECT_TRUE(b.amb.prompt.domande.isEmpty());  // no question
    EXPECT_EQ(chiamate(b.app.qsos_caricati), (QStringList{"C", "B", "A", "B", "C", "D"}));
    EXPECT_FALSE(b.app.qsos_caricati.contains(prima[0]));
    EXPECT_FALSE(b.app.qsos_caricati.contains(prima[1]));
    EXPECT_FALSE(b.app.qsos_caricati.contains(prima[2]));
    EXPECT_TRUE(b.app._log_modificato);
    // The view and the main table follow.
    EXPECT_EQ(b.app.qsos_filtrati, b.app.qsos_caricati);
    EXPECT_EQ(b.app.tree->model()->rowCount(), 6);
    EXPECT_TRUE(b.d->btn_undo->isEnabled());
    // A click on the bin of an unselected row deletes that row alone.
    b.d->tree->clearSelection();
    b.clic(0, 10);
    EXPECT_EQ(b.app.qsos_caricati.size(), 5);
    EXPECT_EQ(b.d->profondita_undo(), 2);

    // Another window appends a QSO meanwhile; two undos bring back every
    // record in its place and keep the new one.
    const QsoPtr nuovo = q("Z", "1500");
    b.app.qsos_caricati << nuovo;
    b.app._vista_segue_log();
    b.d->btn_undo->click();
    b.d->btn_undo->click();
    QsoList atteso = prima;
    atteso << nuovo;
    EXPECT_EQ(b.app.qsos_caricati, atteso);
    EXPECT_EQ(b.app.qsos_filtrati, atteso);
    EXPECT_FALSE(b.d->btn_undo->isEnabled());
    EXPECT_EQ(b.app.tree->model()->rowCount(), 10);
    b.d->_undo();  // empty stack: nothing
    EXPECT_EQ(b.app.qsos_caricati, atteso);
}

TEST(FinestraDuplicati, EliminaSpuntatiConDomandaERitornoAlleSpunteDiDefault) {
    Banco b;
    const QsoList prima = b.app.qsos_caricati;
    b.d->cerca();
    // Untick everything: nothing to delete.
    for (int r = 0; r < 8; ++r)
        if (b.d->righe()[size_t(r)].sel) b.clic(r, 0);
    b.d->btn_elimina->click();
    ASSERT_EQ(b.amb.prompt.domande.size(), 1);
    EXPECT_EQ(b.amb.prompt.domande[0].tipo, QStringLiteral("info"));
    EXPECT_TRUE(b.amb.prompt.domande[0].testo.startsWith(QStringLiteral("Nessun QSO selezionato")));

    b.d->_seleziona_default();
    b.amb.prompt.domande.clear();
    b.d->btn_elimina->click();  // answered No
    EXPECT_EQ(b.app.qsos_caricati, prima);
    ASSERT_EQ(b.amb.prompt.domande.size(), 1);
    EXPECT_EQ(b.amb.prompt.domande[0].testo,
              QStringLiteral("Verranno eliminati 5 QSO duplicati (verrà mantenuto il primo di ogni gruppo).\n\nProcedere?"));

    b.amb.prompt.si_no.enqueue(true);
    b.d->btn_elimina->click();
    EXPECT_EQ(chiamate(b.app.qsos_caricati), (QStringList{"A", "B", "C", "D"}));
    EXPECT_EQ(b.amb.prompt.ultima("info")->testo, QStringLiteral("5 QSO duplicati eliminati."));
    EXPECT_EQ(b.d->lbl_risultato->text(), QStringLiteral("✅ Nessun duplicato trovato!"));
    b.d->_undo();
    EXPECT_EQ(b.app.qsos_caricati, prima);
    // After the undo the search ran again with the default ticks.
    EXPECT_FALSE(b.d->_sel(QStringLiteral("g0_0")));
    EXPECT_TRUE(b.d->_sel(QStringLiteral("g0_2")));
}

TEST(FinestraDuplicati, ConUnFiltroAttivoIDuplicatiLascianoAncheLaVista) {
    Banco b;
    // A filter holding the A's and the loner D.
    QsoList vista;
    for (const QsoPtr& x : b.app.qsos_caricati)
        if (x->get(u"call") == u"A" || x->get(u"call") == u"D") vista << x;
    b.app._imposta_filtro(vista);
    ASSERT_TRUE(b.app._filtro_attivo);
    b.d->cerca();
    b.amb.prompt.si_no.enqueue(true);
    b.d->elimina_selezionati();
    EXPECT_EQ(chiamate(b.app.qsos_filtrati), (QStringList{"A", "D"}));
    EXPECT_EQ(b.app.tree->model()->rowCount(), 2);
    b.d->_undo();
    EXPECT_EQ(b.app.qsos_filtrati, vista);
    EXPECT_TRUE(b.app._filtro_attivo);
}

TEST(FinestraDuplicati, UndoDopoAverApertoUnAltroLogNonMescolaILog) {
    Banco b;
    b.d->cerca();
    b.amb.prompt.si_no.enqueue(true);
    b.d->elimina_selezionati();
    const QsoList altro{q("X", "1000"), q("Y", "1100")};
    b.app._imposta_log_aperto(altro, b.amb.tmp.path("altro.adi"));
    b.d->_undo();
    EXPECT_EQ(b.app.qsos_caricati, altro);
    EXPECT_FALSE(b.d->btn_undo->isEnabled());
    EXPECT_EQ(b.amb.prompt.ultima("info")->testo, QStringLiteral("Nessuna operazione da annullare."));
}

TEST(FinestraDuplicati, IlLanciatoreLaApre) {
    test::AmbienteFinestra amb;
    amb.app.qsos_caricati << q("A", "1000");
    amb.app.apri_duplicati();
    QPointer<DuplicatiDialog> d;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* x = qobject_cast<DuplicatiDialog*>(w)) d = x;
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->isVisible());
    d->btn_chiudi->click();
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(d);
}
