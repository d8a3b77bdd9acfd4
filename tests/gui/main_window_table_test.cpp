// The main window's table, search and filters, driven as the operator does.
#include "gui/main_window.h"
#include "gui/dialogs/column_dialog.h"
#include "gui/qso_table_model.h"
#include "gui/widgets.h"
#include "platform/clock.h"
#include "utils/log_profili.h"

#include "fake_prompter.h"
#include "temp_dir.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <gtest/gtest.h>

using namespace zok;

namespace {

// Holds what a test's window relies on outside itself: a temporary folder and a fake prompter that
// supplies queued file answers and records the dialogs asked for. Each test declares it before the
// window, so C++ destroys the window first, while both are still there.
struct Ambiente {
    test::CartellaTemp tmp;
    test::PrompterFinto prompter;
};

// The main window with the widgets the table and filters write to (the
// layout provides them; a bare window gets stand-ins).
std::unique_ptr<BrannocApp> finestra(const QsoList& log) {
    auto w = std::make_unique<BrannocApp>(OpzioniAvvio{false});
    auto etichetta = [&](QLabel*& l) { if (!l) l = new QLabel(w.get()); };
    etichetta(w->sb_qso);
    etichetta(w->sb_dxcc);
    etichetta(w->sb_band);
    etichetta(w->sb_filt);
    etichetta(w->lbl_filtri_attivi);
    auto riga = [&](QLineEdit*& e) { if (!e) e = new QLineEdit(w.get()); };
    riga(w->_fil_data_da);
    riga(w->_fil_data_al);
    riga(w->_fil_call);
    // The first entry is the "no restriction" choice. It has to be there before the first refresh,
    // which adds the bands, modes and satellites of the log after it.
    auto scelta = [&](QComboBox*& c, const char* tutti) {
        if (!c) {
            c = new QComboBox(w.get());
            c->addItem(QString::fromUtf8(tutti));
        }
    };
    scelta(w->_fil_banda_om, "Tutte");
    scelta(w->_fil_modo_om, "Tutti");
    scelta(w->_fil_sat_om, "Tutti");
    w->resize(1400, 800);
    w->qsos_caricati = log;
    w->_aggiorna_tree();
    w->show();
    // Runs the pending layout and show events, so that cells and header sections have real
    // positions. The click helpers compute their points from that geometry.
    QApplication::processEvents();
    return w;
}

// Four records chosen for their edge cases: "20m" and " 20M " are one band written two ways, Italy
// occurs twice, one date is empty, and only the last record has a satellite. Every call contains
// "1" and only one contains "JN4", which the search tests rely on.
QsoList log_prova() {
    return {nuovo_qso({{"call", "IK1ABC"}, {"qso_date", "20231231"}, {"band", "20m"}, {"mode", "SSB"}, {"country", "Italy"}}),
            nuovo_qso({{"call", "DL1XYZ"}, {"qso_date", "20240101"}, {"band", " 20M "}, {"mode", "CW"}, {"country", "Germany"}}),
            nuovo_qso({{"call", "K1JN4"}, {"qso_date", "20240102"}, {"band", "40m"}, {"mode", "FT8"}, {"country", "USA"}}),
            nuovo_qso({{"call", "IZ1SAT"}, {"qso_date", ""}, {"band", "2m"}, {"mode", "FM"}, {"sat_name", "AO-73"},
                       {"prop_mode", "SAT"}, {"country", "Italy"}})};
}

// Reads the calls from the model in row order, so the result shows both which records passed the
// filter and how they are sorted.
QStringList call_visibili(BrannocApp& w) {
    QStringList out;
    for (int r = 0; r < w._modello_tree->rowCount(); ++r) out << w._modello_tree->record(r)->get(u"call");
    return out;
}

// The point is in viewport coordinates, so the event has to go to the tree's viewport and not to
// the tree itself.
QPoint centro_cella(BrannocApp& w, int riga, const char* colonna) {
    return w.tree->visualRect(w._modello_tree->index(riga, colonna_da_id(QString::fromLatin1(colonna)))).center();
}

// Sends the events synchronously: when this returns, the handlers have run and the test can check
// the outcome without turning the event loop. The release carries NoButton as its held buttons,
// since the left one is no longer down by then.
void clic(QWidget* dove, QPoint p, Qt::KeyboardModifiers mod, bool rilascio = true) {
    QMouseEvent press(QEvent::MouseButtonPress, p, dove->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, mod);
    QApplication::sendEvent(dove, &press);
    if (!rilascio) return;
    QMouseEvent rel(QEvent::MouseButtonRelease, p, dove->mapToGlobal(p), Qt::LeftButton, Qt::NoButton, mod);
    QApplication::sendEvent(dove, &rel);
}

// Clicks the middle of the section, away from the edges where a header starts a resize instead of
// a sort. The position is asked for by logical index, so it holds even if the columns are shown in
// another order.
void clic_intestazione(BrannocApp& w, const char* colonna) {
    QHeaderView* h = w.tree->horizontalHeader();
    const int logico = colonna_da_id(QString::fromLatin1(colonna));
    const QPoint p(h->sectionViewportPosition(logico) + h->sectionSize(logico) / 2, h->height() / 2);
    clic(h->viewport(), p, Qt::NoModifier);
}

}  // namespace

TEST(TabellaFinestra, LogVuotoEConteggi) {
    Ambiente a;
    auto w = finestra({});
    EXPECT_EQ(w->_modello_tree->rowCount(), 0);
    EXPECT_EQ(w->sb_qso->text(), QStringLiteral("QSO: 0"));
    EXPECT_EQ(w->sb_dxcc->text(), QStringLiteral("DXCC: 0"));
    EXPECT_EQ(w->sb_band->text(), QStringLiteral("Bande: 0"));
    EXPECT_EQ(w->sb_filt->text(), QString());
    for (const QString& id : COLONNE_HIDDEN_DEFAULT) EXPECT_FALSE(w->_colonne_visualizzate().contains(id));

    w->qsos_caricati = log_prova();
    w->_aggiorna_tree();
    EXPECT_EQ(w->sb_qso->text(), QStringLiteral("QSO: 4"));
    // Three countries from four records, because Italy counts once.
    EXPECT_EQ(w->sb_dxcc->text(), QStringLiteral("DXCC: 3"));
    // Three bands: "20m" and " 20M " fold into one after trimming and ignoring case, next to 40m
    // and 2m.
    EXPECT_EQ(w->sb_band->text(), QStringLiteral("Bande: 3"));
    // Refreshing the table is display only and must not mark the log as modified.
    EXPECT_FALSE(w->_log_modificato);
}

TEST(TabellaFinestra, RecentiESolo500ContanoTuttaLaLista) {
    Ambiente a;
    QsoList l;
    for (int i = 0; i < 1200; ++i) l << nuovo_qso({{"call", QStringLiteral("K%1").arg(i)}});
    auto w = finestra(l);
    w->_ordine_inverso = true;
    w->_limite_vista = 500;
    w->_aggiorna_tree();
    ASSERT_EQ(w->_modello_tree->rowCount(), 500);
    // With the order reversed the newest record comes first: row 0 is index 1199 and row 499 is
    // 1199 - 499 = 700. The limit therefore keeps the end of the list, not its first 500 records.
    EXPECT_EQ(w->_modello_tree->indice(0), 1199);
    EXPECT_EQ(w->_modello_tree->indice(499), 700);
    // The counter reports the whole list, not the 500 rows shown.
    EXPECT_EQ(w->sb_qso->text(), QStringLiteral("QSO: 1200"));
}

TEST(TabellaFinestra, ColonnaSatelliteSegueLaListaAttiva) {
    Ambiente a;
    auto w = finestra(log_prova());
    QStringList col = w->_colonne_visualizzate();
    // One record with a satellite name is enough to bring in both columns, although the other
    // three have none.
    EXPECT_TRUE(col.contains("sat"));
    EXPECT_TRUE(col.contains("prop"));
    EXPECT_EQ(col.indexOf("sat"), col.indexOf("banda") + 1);
    EXPECT_GE(w->tree->columnWidth(colonna_da_id("sat")), 80);
    w->entry_search->setText("k1jn4");
    w->_esegui_ricerca();
    // The search leaves only K1JN4, which has no satellite. The column goes because the choice
    // looks at the active list and not at the whole log.
    EXPECT_FALSE(w->_colonne_visualizzate().contains("sat"));
}

TEST(TabellaFinestra, RicercaEAzzeramento) {
    Ambiente a;
    auto w = finestra(log_prova());
    // The blanks around the text are trimmed before matching, and the label below shows the
    // trimmed form.
    w->entry_search->setText("  JN4 ");
    w->_esegui_ricerca();
    EXPECT_EQ(call_visibili(*w), QStringList{"K1JN4"});
    EXPECT_EQ(w->lbl_filtri->text(), QStringLiteral("🔍 'JN4'  1/4 QSO"));
    EXPECT_EQ(w->sb_qso->text(), QStringLiteral("QSO: 1/4"));
    EXPECT_EQ(w->sb_filt->text(), QStringLiteral("[Filtro attivo: 1/4]"));
    EXPECT_EQ(w->lbl_filtri_attivi->text(), QStringLiteral("▶ 1 / 4 QSO visibili"));
    w->entry_search->clear();
    // Searching for an empty text removes the filter and restores the neutral labels.
    w->_esegui_ricerca();
    EXPECT_EQ(call_visibili(*w).size(), 4);
    EXPECT_EQ(w->lbl_filtri->text(), QStringLiteral("Nessun filtro attivo"));
    EXPECT_EQ(w->lbl_filtri_attivi->text(), QString());
}

TEST(TabellaFinestra, NessunaCorrispondenzaDaTabellaVuota) {
    Ambiente a;
    auto w = finestra(log_prova());
    w->entry_search->setText("zzz");
    w->_esegui_ricerca();
    // A search without matches gives an empty active list. It must not be mistaken for "no
    // filter", which would show, save or export the whole log.
    EXPECT_TRUE(w->_qsos_attivi().isEmpty());
    EXPECT_EQ(w->_modello_tree->rowCount(), 0);
    EXPECT_EQ(w->lbl_filtri->text(), QStringLiteral("🔍 'zzz'  0/4 QSO"));
    EXPECT_EQ(w->sb_qso->text(), QStringLiteral("QSO: 0/4"));
    EXPECT_EQ(w->sb_filt->text(), QStringLiteral("[Filtro attivo: 0/4]"));
    EXPECT_EQ(w->qsos_caricati.size(), 4);
    // Saving and exporting act on nothing, and say so.
    a.prompter.file << a.tmp.path("vuoto.adif") << a.tmp.path("vuoto2.adif");
    w->salva_adif();
    w->esporta_adif();
    EXPECT_EQ(a.prompter.conta("avviso"), 2);
    EXPECT_EQ(a.prompter.conta("salva_file"), 0);
    EXPECT_FALSE(QFile::exists(a.tmp.path("vuoto.adif")));
    // A sidebar filter that keeps nothing is empty too.
    w->_fil_call->setText("NOBODY");
    w->_applica_filtri_sidebar();
    EXPECT_TRUE(w->_qsos_attivi().isEmpty());
    // Reset clears the text box as well as the filter, so all four records are active again.
    w->_reset_filtri_sidebar();
    EXPECT_EQ(w->_qsos_attivi().size(), 4);
    EXPECT_EQ(w->_fil_call->text(), QString());
}

TEST(TabellaFinestra, CtrlClickFiltroRapidoSullaBanda) {
    Ambiente a;
    auto w = finestra(log_prova());
    clic(w->tree->viewport(), centro_cella(*w, 0, "banda"), Qt::ControlModifier);
    // The clicked cell holds "20m" and the filter also keeps DL1XYZ, stored as " 20M ": both sides
    // are compared in normalized form.
    EXPECT_EQ(call_visibili(*w), (QStringList{"IK1ABC", "DL1XYZ"}));
    EXPECT_EQ(w->lbl_filtri->text(), QStringLiteral("[BANDA=20M  2/4 QSO — Ctrl+Click per rimuovere]"));
    EXPECT_TRUE(w->tree->selectionModel()->selectedRows().isEmpty());  // the click was consumed
    // The same cell again removes the filter.
    clic(w->tree->viewport(), centro_cella(*w, 1, "banda"), Qt::ControlModifier);
    EXPECT_EQ(call_visibili(*w).size(), 4);
    EXPECT_EQ(w->lbl_filtri->text(), QStringLiteral("Nessun filtro attivo"));
}

TEST(TabellaFinestra, CtrlClickSenzaFiltroLasciaLaSelezione) {
    Ambiente a;
    auto w = finestra(log_prova());
    // The date column has no quick filter, so the click is not consumed and the view handles
    // Ctrl+Click as usual, toggling the row's selection.
    clic(w->tree->viewport(), centro_cella(*w, 2, "data"), Qt::ControlModifier);
    EXPECT_EQ(call_visibili(*w).size(), 4);
    ASSERT_EQ(w->tree->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(w->tree->selectionModel()->selectedRows()[0].row(), 2);
    // "—" in the LoTW column filters nothing either.
    clic(w->tree->viewport(), centro_cella(*w, 0, "lotw"), Qt::ControlModifier);
    EXPECT_EQ(call_visibili(*w).size(), 4);
    // Row 0 is added to row 2, which was already selected.
    EXPECT_EQ(w->tree->selectionModel()->selectedRows().size(), 2);
}

TEST(TabellaFinestra, CtrlClickSulNumeroChiedeLaCoda) {
    Ambiente a;
    auto w = finestra(log_prova());
    QList<int> chiesti;
    QObject::connect(w.get(), &BrannocApp::tree_coda_toggle, [&](int i) { chiesti << i; });
    clic(w->tree->viewport(), centro_cella(*w, 3, "n"), Qt::ControlModifier);
    // The signal carries the record's number counted from 0. Here the table is in list order, so
    // row 3 and index 3 coincide.
    EXPECT_EQ(chiesti, QList<int>{3});
}

TEST(TabellaFinestra, ClicSullIntestazioneOrdinaEInverte) {
    Ambiente a;
    auto w = finestra(log_prova());
    clic_intestazione(*w, "call");
    // The first click sorts in ascending order and a second one on the same header reverses it.
    EXPECT_EQ(call_visibili(*w), (QStringList{"DL1XYZ", "IK1ABC", "IZ1SAT", "K1JN4"}));
    clic_intestazione(*w, "call");
    EXPECT_EQ(call_visibili(*w), (QStringList{"K1JN4", "IZ1SAT", "IK1ABC", "DL1XYZ"}));
    EXPECT_EQ(w->_sort_col, QString("call"));
    EXPECT_TRUE(w->_sort_rev);
    // The row ids keep naming the list's indexes; the next refresh shows list order.
    EXPECT_EQ(w->_modello_tree->indice(0), 2);
    w->_aggiorna_tree();
    EXPECT_EQ(call_visibili(*w).first(), QStringLiteral("IK1ABC"));
    // Sorting by header lasts until the next refresh, which also forgets the sort column.
    EXPECT_FALSE(w->_sort_col.has_value());
}

TEST(TabellaFinestra, LaSelezioneSegueIRecord) {
    Ambiente a;
    const QsoList l = log_prova();
    auto w = finestra(l);
    w->tree->selectRow(1);
    ASSERT_EQ(w->_selezione.size(), 1);
    // The log copies share their records, so comparing the raw pointers proves that the selection
    // holds the very same record and not an equal one.
    EXPECT_EQ(w->_selezione[0].get(), l[1].get());
    w->_ordine_inverso = true;  // the same record moves to another row
    w->_aggiorna_tree();
    // Reversing four rows moves index 1 to row 2. The selection is found again by record;
    // restoring it by row number would pick another QSO.
    const QModelIndexList sel = w->tree->selectionModel()->selectedRows();
    ASSERT_EQ(sel.size(), 1);
    EXPECT_EQ(w->_modello_tree->record(sel[0].row()).get(), l[1].get());
    // Sorting by call moves DL1XYZ again, this time to row 0, and the selection still follows.
    clic_intestazione(*w, "call");
    EXPECT_EQ(w->_qso_selezionati(), QsoList{l[1]});
    // A filter that hides it drops it from the selection.
    w->entry_search->setText("jn4");
    w->_esegui_ricerca();
    EXPECT_TRUE(w->_selezione.isEmpty());
}

TEST(TabellaFinestra, FiltriDellaSidebarEListe) {
    Ambiente a;
    auto w = finestra(log_prova());
    QStringList bande;
    for (int i = 0; i < w->_fil_banda_om->count(); ++i) bande << w->_fil_banda_om->itemText(i);
    // The two spellings of 20m give one entry. The order is that of text, not of wavelength, so
    // "20M" comes before "2M" because "0" sorts before "M".
    EXPECT_EQ(bande, (QStringList{"Tutte", "20M", "2M", "40M"}));
    // One entry for "Tutti", eleven base satellites and one found in the log.
    EXPECT_EQ(w->_fil_sat_om->count(), 1 + 11 + 1);  // AO-73 joins the base list
    w->_fil_data_da->setText("31/12/2023");
    w->_fil_data_al->setText("01/01/2024");
    w->_applica_filtri_sidebar();
    // Both ends of the range are included, so only K1JN4 of 2 January drops out. IZ1SAT has no
    // date and is kept by the date filter.
    EXPECT_EQ(call_visibili(*w), (QStringList{"IK1ABC", "DL1XYZ", "IZ1SAT"}));
    w->_fil_banda_om->setCurrentText("20M");
    w->_fil_modo_om->setCurrentText("CW");
    w->_applica_filtri_sidebar();
    // The date range is still set, so all the sidebar fields apply together. Band 20M leaves two
    // records and mode CW leaves one.
    EXPECT_EQ(call_visibili(*w), QStringList{"DL1XYZ"});
    EXPECT_EQ(w->_fil_banda_om->currentText(), QStringLiteral("20M"));  // the refresh keeps the choice
    // AO-7 does not keep AO-73.
    w->_reset_filtri_sidebar();
    // Satellite names are compared whole. A prefix match would let AO-7 keep the AO-73 record.
    w->_fil_sat_om->setCurrentText("AO-7");
    w->_applica_filtri_sidebar();
    EXPECT_TRUE(call_visibili(*w).isEmpty());
    w->_fil_sat_om->setCurrentText("AO-73");
    w->_applica_filtri_sidebar();
    EXPECT_EQ(call_visibili(*w), QStringList{"IZ1SAT"});
    // The search then filters the whole log again.
    w->entry_search->setText("1");
    w->_esegui_ricerca();
    // All four calls contain "1". Had the search started from the sidebar's result, only IZ1SAT
    // would be left.
    EXPECT_EQ(call_visibili(*w).size(), 4);
}

TEST(TabellaFinestra, FinestraFiltriERisultato) {
    Ambiente a;
    auto vuota = finestra({});
    // With an empty log the filter window does not open; the operator gets a warning instead.
    vuota->apri_filtri();
    ASSERT_EQ(a.prompter.conta("avviso"), 1);
    EXPECT_EQ(a.prompter.ultima("avviso")->testo, QStringLiteral("Carica prima un file ADIF."));

    auto w = finestra(log_prova());
    w->entry_search->setText("x");
    // apri_filtri blocks in the dialog's own event loop, so the answer has to be queued first. The
    // zero timer fires once that loop runs, when the dialog is the active modal widget.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->findChild<QComboBox*>("var_banda")->setCurrentText("40M");
        d->findChild<QPushButton*>("btn_applica")->click();
    });
    w->apri_filtri();
    EXPECT_EQ(call_visibili(*w), QStringList{"K1JN4"});
    // Applying the dialog's filter replaces the search, so the text left in the search box is
    // cleared.
    EXPECT_EQ(w->entry_search->text(), QString());
    EXPECT_EQ(w->lbl_filtri->text(), QStringLiteral("Filtro attivo: 1 / 4 QSO selezionati"));
    QTimer::singleShot(0, [] { qobject_cast<QDialog*>(QApplication::activeModalWidget())->reject(); });
    w->apri_filtri();
    EXPECT_EQ(call_visibili(*w), QStringList{"K1JN4"});  // cancel changes nothing
    QTimer::singleShot(0, [] {
        QApplication::activeModalWidget()->findChild<QPushButton*>("btn_nessuno")->click();
    });
    w->apri_filtri();
    EXPECT_EQ(call_visibili(*w).size(), 4);
    EXPECT_EQ(w->lbl_filtri->text(), QStringLiteral("Nessun filtro attivo"));
}

TEST(TabellaFinestra, PersonalizzaColonneScriveIlProfilo) {
    Ambiente a;
    auto w = finestra(log_prova());
    Profili p = Profili::object();
    p["Casa"] = {{"callsign", "IK1ABC"}, {"tipo", "editor"}};
    p["Altro"] = {{"callsign", "K1X"}};
    // The profiles are on disk before one is made active, because the dialog's choice is saved
    // into that same file.
    ASSERT_TRUE(salva_profili(w->profili_path, p));
    w->profilo_attivo = QStringLiteral("Casa");
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<ColonneDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        // The number column cannot be hidden, so its box is disabled.
        EXPECT_FALSE(d->casella("n")->isEnabled());
        d->casella("country")->setChecked(false);
        // The list starts as n, data, utc, call. Moving position 3 up by one gives n, data, call,
        // utc.
        d->sposta(3, -1);  // call before utc
        d->sposta(0, -1);  // nothing moves above the top
        d->findChild<QPushButton*>("btn_applica")->click();
    });
    w->apri_personalizza_colonne();
    // The file is read back from disk, so the checks cover what was really stored and not the
    // window's state.
    const Profili letto = carica_profili(w->profili_path);
    ASSERT_TRUE(letto.contains("Casa"));
    // Only the column keys are written. The other fields of the profile must survive the save.
    EXPECT_EQ(letto["Casa"]["callsign"], "IK1ABC");
    const auto ordine = letto["Casa"]["colonne_ordine"].get<std::vector<std::string>>();
    // The stored order lists all 21 columns, including the hidden country, so a column shown again
    // later still has its place.
    ASSERT_EQ(ordine.size(), 21u);
    EXPECT_EQ(std::vector<std::string>(ordine.begin(), ordine.begin() + 4),
              (std::vector<std::string>{"n", "data", "call", "utc"}));
    const auto nascoste = letto["Casa"]["colonne_nascoste"].get<std::vector<std::string>>();
    EXPECT_NE(std::find(nascoste.begin(), nascoste.end(), "country"), nascoste.end());
    // Profiles other than the active one are left as they were.
    EXPECT_FALSE(letto["Altro"].contains("colonne_ordine"));
    const QStringList col = w->_colonne_visualizzate();
    EXPECT_FALSE(col.contains("country"));
    EXPECT_EQ(col.mid(0, 4), (QStringList{"n", "data", "call", "utc"}));
    // The satellite column shows while the active list has a satellite QSO,
    // whatever the stored hidden set says.
    EXPECT_TRUE(col.contains("sat"));
}

TEST(TabellaFinestra, OrdineColonneDalProfiloConIdSconosciuti) {
    Ambiente a;
    auto w = finestra({});
    Profili p = Profili::object();
    p["Casa"] = {{"colonne_ordine", {"zzz", "freq", "call"}}};
    p["Vuoto"] = {{"colonne_ordine", {"zzz"}}, {"colonne_nascoste", {"call"}}};
    ASSERT_TRUE(salva_profili(w->profili_path, p));
    w->profilo_attivo = QStringLiteral("Casa");
    auto [ordine, nascoste] = w->_ordine_colonne();
    // The unknown id is dropped, the known ones keep their stored order, and the missing columns
    // follow in default order: freq, call, then n, data and so on up to 21.
    EXPECT_EQ(ordine.mid(0, 4), (QStringList{"freq", "call", "n", "data"}));
    EXPECT_EQ(ordine.size(), 21);
    // This profile has a usable order and no hidden set, so nothing is hidden.
    EXPECT_TRUE(nascoste.isEmpty());
    w->profilo_attivo = QStringLiteral("Vuoto");
    // The stored order has no known id left, so the default order is used. The four hidden columns
    // show that the stored set, which names only call, is not taken as it stands either.
    std::tie(ordine, nascoste) = w->_ordine_colonne();
    EXPECT_EQ(ordine.first(), QStringLiteral("n"));
    EXPECT_EQ(nascoste.size(), 4);
}

TEST(TabellaFinestra, MenuDellaRigaECopia) {
    Ambiente a;
    QsoList l = log_prova();
    // A record whose call is only a blank, to see what the menu does without a callsign.
    l << nuovo_qso({{"call", " "}});
    auto w = finestra(l);
    // The caller owns the returned menu, hence the unique_ptr.
    std::unique_ptr<QMenu> m(w->_menu_riga(0));
    ASSERT_TRUE(m);
    QStringList testi;
    for (QAction* x : m->actions())
        if (!x->isSeparator()) testi << x->text();
    EXPECT_EQ(testi, (QStringList{"🔍 Cerca QSL Manager per IK1ABC  [QB2NWE]", "📡 Info stazione  [HamQTH]",
                                  "🌐 Info stazione  [QRZ.com]", "📋 Copia callsign", "🌐 Apri su QRZ.com"}));
    m->actions().last()->trigger();
    // The fake shell records the address instead of opening a browser.
    EXPECT_EQ(a.tmp.shell.aperti, QStringList{"https://www.qrz.com/db/IK1ABC"});
    std::unique_ptr<QMenu> vuoto(w->_menu_riga(4));
    ASSERT_TRUE(vuoto);
    // This list includes the separator that the texts above skip, so copy is at position 4 and the
    // QRZ.com page at 5.
    const auto az = vuoto->actions();
    EXPECT_TRUE(az[0]->text().contains("per ?"));
    EXPECT_FALSE(az[0]->isEnabled());
    EXPECT_FALSE(az[5]->isEnabled());
    // The clipboard is filled first. Otherwise an empty text afterwards could not be told apart
    // from a copy that never happened.
    a.tmp.shell.appunti = "vecchio";
    az[4]->trigger();
    EXPECT_TRUE(az[4]->isEnabled());
    EXPECT_EQ(a.tmp.shell.appunti, QString());
    // A row past the end gives no menu at all.
    EXPECT_EQ(w->_menu_riga(99), nullptr);
}

TEST(TabellaFinestra, CalendarioDellaSidebarScriveLaData) {
    Ambiente a;
    OrologioFisso ora(QDateTime(QDate(2024, 3, 15), QTime(12, 0), Qt::UTC));
    // The popup takes its month from the clock when the field holds no valid date, so the clock is
    // fixed before it opens. Day 5 then gives 05/03/2024 whenever the test runs.
    imposta_orologio(&ora);
    auto w = finestra(log_prova());
    w->_fil_data_da->setText("vecchio");
    w->_apri_calendario(w->_fil_data_da);
    CalendarPopup* cal = nullptr;
    // The popup is a window of its own, so it is looked for among the top-level widgets. The
    // visibility check skips popups that are not open.
    for (QWidget* t : QApplication::topLevelWidgets())
        if (auto* c = qobject_cast<CalendarPopup*>(t); c && c->isVisible()) cal = c;
    ASSERT_NE(cal, nullptr);
    cal->findChild<QPushButton*>("giorno_5")->click();
    EXPECT_EQ(w->_fil_data_da->text(), QStringLiteral("05/03/2024"));
    // The clock is a local of this test, so its pointer is withdrawn before it goes out of scope.
    imposta_orologio(nullptr);
}

TEST(TabellaFinestra, InterruttoriDellaVista) {
    Ambiente a;
    auto w = finestra(log_prova());
    // Each switch refreshes the table by itself; the test never calls the refresh.
    w->sw_recenti->setChecked(true);
    EXPECT_TRUE(w->_ordine_inverso);
    EXPECT_EQ(call_visibili(*w).first(), QStringLiteral("IZ1SAT"));
    w->sw_solo500->setChecked(true);
    EXPECT_EQ(w->_limite_vista, 500);
    w->sw_recenti->setChecked(false);
    // Going back to list order leaves the 500 limit on, which has no effect on four records.
    EXPECT_EQ(call_visibili(*w).first(), QStringLiteral("IK1ABC"));
}

TEST(TabellaFinestra, PersonalizzaColonneConProfiliIlleggibili) {
    Ambiente a;
    auto w = finestra(log_prova());
    {
        // The inner block closes the file, so the broken text is on disk before the dialog tries
        // to read it.
        QFile f(w->profili_path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{ non json");
    }
    w->profilo_attivo = QStringLiteral("Casa");
    bool ancora_aperta = false;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<ColonneDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->casella("country")->setChecked(false);
        d->findChild<QPushButton*>("btn_applica")->click();
        // Read right after the click, while the dialog still exists. A failed save must leave it
        // open so that the choices are not lost; the reject that follows ends the modal loop,
        // without which apri_personalizza_colonne would not return.
        ancora_aperta = d->isVisible();
        d->reject();
    });
    w->apri_personalizza_colonne();
    EXPECT_TRUE(ancora_aperta);
    EXPECT_EQ(a.prompter.conta("errore"), 1);
    // A profile file that cannot be parsed is left byte for byte as it was, since overwriting it
    // would destroy whatever profiles it holds.
    EXPECT_EQ(test::CartellaTemp::leggi(w->profili_path), QByteArray("{ non json"));
    // A choice that could not be saved is not applied to the table either.
    EXPECT_TRUE(w->_colonne_visualizzate().contains("country"));
}

TEST(TabellaFinestra, PersonalizzaColonneSenzaProfiloValePerLaSessione) {
    Ambiente a;
    auto w = finestra(log_prova());
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<ColonneDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->casella("freq")->setChecked(false);
        d->findChild<QPushButton*>("btn_applica")->click();
    });
    w->apri_personalizza_colonne();
    // Without an active profile there is nowhere to store the choice, so the window keeps it in
    // memory.
    EXPECT_FALSE(w->_colonne_visualizzate().contains("freq"));
    // A second refresh shows that the choice lasts, and the check on the file shows that no
    // profile was created for it.
    w->_aggiorna_tree();
    EXPECT_FALSE(w->_colonne_visualizzate().contains("freq"));
    EXPECT_FALSE(QFile::exists(w->profili_path));
}
