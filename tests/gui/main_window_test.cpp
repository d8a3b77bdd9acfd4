// The main window's layout: initial states and texts in both languages, the
// language relabelling, the filter section toggle, the appearance switch and
// the tooltip.
#include "config.h"
#include "gui/main_window.h"
#include "gui/theme_manager.h"
#include "gui/tooltip.h"
#include "gui/wrap_toolbar.h"
#include "theme.h"

#include "fake_prompter.h"
#include "temp_dir.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEnterEvent>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTableView>
#include <gtest/gtest.h>

using namespace zok;

namespace {

// Declared before the window in each test, so the language is already set when the window builds
// its texts. Destruction runs the other way: the window goes first, then the language and
// appearance are put back, then the prompter and the temporary folder.
struct Ambiente {
    test::CartellaTemp tmp;
    test::PrompterFinto prompter;
    explicit Ambiente(const char* lingua = "IT") { imposta_lingua(QString::fromLatin1(lingua)); }
    // Language and appearance are process-wide, so a test that leaves EN or Dark behind would
    // change what the next one reads.
    ~Ambiente() {
        imposta_lingua(QStringLiteral("IT"));
        theme_manager().imposta_aspetto(QStringLiteral("Light"));
    }
};

// Expected texts for one language. CASI fills the fields by position, so a field added or moved
// here needs the same change in both rows.
struct Attese {
    const char* lingua;
    const char* apri;
    const char* add_qso;
    const char* gruppo_tools;
    const char* owner_ph;
    const char* filtri_hdr;
    const char* tutte;
    const char* nessun_file;
    const char* nessun_filtro;
    const char* bande;
    const char* elimina_sel;
    const char* ep_seleziona;
    const char* cerca_ph;
    const char* profili;
};

// Position matters: CambioLinguaRietichetta takes row 0 as Italian and row 1 as English.
const Attese CASI[] = {
    {"IT", "📂  Apri ADIF", "📻  Aggiungi QSO", "Strumenti", "es. QD4TLV", "▾  FILTRI", "Tutte",
     "Nessun file ADIF caricato", "Nessun filtro attivo", "Bande: —", "🗑 Elimina selezionati",
     "— seleziona un QSO dalla griglia —", "🔍 Cerca call, nome, QTH, locator, commento…", "👤 Profili:"},
    {"EN", "📂  Open ADIF", "📻  Add QSO", "Tools", "e.g. QD4TLV", "▾  FILTERS", "All", "No ADIF file loaded",
     "No active filter", "Bands: —", "🗑 Delete selected", "— select a QSO from the grid —",
     "🔍 Search call, name, QTH, locator, comment…", "👤 Profiles:"},
};

bool ha_testo(const QWidget& radice, const QString& testo) {
    for (const QLabel* l : radice.findChildren<QLabel*>())
        if (l->text() == testo) return true;
    return false;
}

// Holds only for a window with no log, no filter, no row chosen and the filter section open, since
// the expected texts are the empty-state ones. EXPECT and not ASSERT lets one run report all the
// texts that differ, and the trace adds the language to each failure.
void controlla(const BrannocApp& w, const Attese& a) {
    SCOPED_TRACE(a.lingua);
    EXPECT_EQ(w._nav_buttons.value("nav_apri")->text(), QString::fromUtf8(a.apri));
    EXPECT_EQ(w._nav_buttons.value("nav_add_qso")->text(), QString::fromUtf8(a.add_qso));
    EXPECT_TRUE(ha_testo(w, QString::fromUtf8(a.gruppo_tools)));
    EXPECT_EQ(w.entry_owner->placeholderText(), QString::fromUtf8(a.owner_ph));
    EXPECT_EQ(w._fil_hdr->text(), QString::fromUtf8(a.filtri_hdr));
    EXPECT_EQ(w._fil_banda_om->itemText(0), QString::fromUtf8(a.tutte));
    EXPECT_EQ(w.lbl_status->text(), QString::fromUtf8(a.nessun_file));
    EXPECT_EQ(w.lbl_filtri->text(), QString::fromUtf8(a.nessun_filtro));
    EXPECT_EQ(w.sb_band->text(), QString::fromUtf8(a.bande));
    EXPECT_EQ(w.btn_elimina_sel->text(), QString::fromUtf8(a.elimina_sel));
    EXPECT_EQ(w._ep_modifica_lbl->text(), QString::fromUtf8(a.ep_seleziona));
    EXPECT_EQ(w.entry_search->placeholderText(), QString::fromUtf8(a.cerca_ph));
    EXPECT_TRUE(ha_testo(w, QString::fromUtf8(a.profili)));
}

}  // namespace

TEST(LayoutFinestra, StatoIniziale) {
    for (const Attese& a : CASI) {
        Ambiente amb(a.lingua);
        BrannocApp w(OpzioniAvvio{false});
        controlla(w, a);
        EXPECT_EQ(w.lbl_modalita->text(), "● EDITOR");
        EXPECT_EQ(w.btn_profili->text(), "—");
        EXPECT_EQ(w.sb_qso->text(), "QSO: —");
        EXPECT_EQ(w.sb_dxcc->text(), "DXCC: —");
        EXPECT_EQ(w.sb_radio_freq->text(), "—.—————");
        EXPECT_EQ(w.sb_clock_utc->text(), "--:--:--");
        EXPECT_EQ(w.sb_build->text(), "ADIF ZOK 2.6 · build 2026-09-01-1");
        for (QPushButton* b : {w.btn_vedi_coda, w.btn_esporta_sel, w.btn_elimina_sel, w.btn_undo_main, w.btn_desel})
            EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
        EXPECT_TRUE(w.btn_sel_tutti->isEnabled());
        // VFO B and its divider are not in the rig bar until a reading shows them.
        for (QWidget* v : {static_cast<QWidget*>(w.sb_radio_sep), static_cast<QWidget*>(w.sb_radio_lbl_b),
                           static_cast<QWidget*>(w.sb_radio_vfob)}) {
            // The window is not shown in this test, which makes isVisible() false for every child;
            // isHidden() still singles out widgets hidden in their own right.
            EXPECT_TRUE(v->isHidden());
            // indexOf() gives -1 for a widget outside the layout, so the hidden parts take no
            // spacing in the bar either.
            EXPECT_LT(w._radiobar->layout()->indexOf(v), 0);
        }
        // Satellite choices: "all" then the eleven fixed names.
        ASSERT_EQ(w._fil_sat_om->count(), 12);
        EXPECT_EQ(w._fil_sat_om->itemText(1), "QO-100");
        EXPECT_EQ(w._fil_sat_om->itemText(11), "ISS");
        EXPECT_EQ(w._fil_modo_om->count(), 1);
        EXPECT_EQ(w._nav_buttons.size(), 21);
        EXPECT_EQ(w._ep_buttons.size(), 8);
        EXPECT_EQ(w._sidebar->width(), 260);
        EXPECT_TRUE(w.lbl_filtri_attivi->text().isEmpty());
    }
}

TEST(LayoutFinestra, CambioLinguaRietichetta) {
    Ambiente amb("IT");
    BrannocApp w(OpzioniAvvio{false});
    w.entry_owner->setText("IK1ABC");
    w._set_lingua("EN");
    controlla(w, CASI[1]);
    EXPECT_EQ(w.entry_owner->text(), "IK1ABC");  // values stay
    EXPECT_EQ(w._nav_buttons.value("nav_ripristina")->text(), "♻  Restore");
    w._set_lingua("IT");
    controlla(w, CASI[0]);
}

TEST(LayoutFinestra, CambioLinguaConLogEFiltroTieneLeRighe) {
    Ambiente amb("IT");
    BrannocApp w(OpzioniAvvio{false});
    // Two records, of which the search below keeps only W1AW, so both the status line and the
    // filter line hold something other than their empty-state text.
    const QString log = amb.tmp.scrivi("log.adi", "<call:3>K1A<band:3>20m<EOR><call:4>W1AW<band:3>40m<EOR>");
    w._carica_adif_da_path(log);
    w.entry_search->setText("W1AW");
    w._esegui_ricerca();
    const QString stato = w.lbl_status->text();
    const QString filtri = w.lbl_filtri->text();
    ASSERT_TRUE(stato.contains("log.adi"));
    w._set_lingua("EN");
    EXPECT_EQ(w.lbl_status->text(), stato);   // a file is open: the line stays
    EXPECT_EQ(w.lbl_filtri->text(), filtri);  // a filter is active: the line stays
    EXPECT_NE(w.sb_qso->text(), "QSO: —");    // counts rebuilt, not reset
    w._set_lingua("IT");
}

TEST(LayoutFinestra, SezioneFiltriRichiudibile) {
    Ambiente amb;
    BrannocApp w(OpzioniAvvio{false});
    w.show();
    w._fil_call->setText("K1ABC");
    w._fil_hdr->click();
    // The arrow in the text is the sign of the state: ▸ folded, ▾ open. The relabelling has to
    // keep it while it replaces the word after it.
    EXPECT_EQ(w._fil_hdr->text(), "▸  FILTRI");
    EXPECT_FALSE(w._fil_call->isVisible());
    w._set_lingua("EN");
    EXPECT_EQ(w._fil_hdr->text(), "▸  FILTERS");  // the arrow survives a relabel
    w._fil_hdr->click();
    EXPECT_EQ(w._fil_hdr->text(), "▾  FILTERS");
    EXPECT_TRUE(w._fil_call->isVisible());
    EXPECT_EQ(w._fil_call->text(), "K1ABC");
}

TEST(Tema, CambioAspettoRicoloraIWidgetATinta) {
    Ambiente amb;
    BrannocApp w(OpzioniAvvio{false});
    w._set_tema("Light");
    // The pointer is kept across the switch, so the button must be recoloured in place and not
    // built again.
    QPushButton* applica = w._ep_buttons.value("ep_applica");
    // A confirming button: fill SUCCESS_H, hover SUCCESS.
    EXPECT_TRUE(applica->styleSheet().contains("background: #276749;"));
    EXPECT_TRUE(applica->styleSheet().contains(":hover { background: #2F855A;"));
    EXPECT_TRUE(w.sb_radio_freq->styleSheet().contains("#2F855A"));  // OK_TEXT
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor("#F4F7FB"));
    w._set_tema("Dark");
    EXPECT_EQ(w.var_tema, "Dark");
    EXPECT_TRUE(applica->styleSheet().contains("background: #27834D;"));
    EXPECT_TRUE(applica->styleSheet().contains(":hover { background: #2F9E5E;"));
    EXPECT_TRUE(w.sb_radio_freq->styleSheet().contains("#48D392"));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor("#0E1621"));
    EXPECT_TRUE(theme_manager().scuro());
}

TEST(Tema, WidgetDistruttoNonRestaRegistrato) {
    Ambiente amb;
    auto* l = new QLabel;
    colora_testo(l, theme::DANGER);
    colora_testo(l, theme::OK_TEXT);  // a second call replaces the first
    theme_manager().imposta_aspetto("Dark");
    // The dark shade of OK_TEXT shows that the second token is the one reapplied; a leftover
    // DANGER entry could paint over it.
    EXPECT_TRUE(l->styleSheet().contains("#48D392"));
    // Deletion has to drop the label from the manager's list. The next switch has no expectation
    // of its own: with a stale entry it would write a style sheet through a dangling pointer.
    delete l;
    theme_manager().imposta_aspetto("Light");  // must not touch the deleted label
}

TEST(Tema, TokenESolid) {
    EXPECT_EQ(theme::solid(theme::PRIMARY), "#3B82C4");
    EXPECT_EQ(theme::solid(theme::PRIMARY, false), "#2F6BA6");
    EXPECT_STREQ(theme::BG_DARK, "#0E1621");
    EXPECT_EQ(std::size(theme::TUTTI), 21u);
    for (const auto& v : theme::TUTTI)
        for (const char* c : {v.token.chiaro, v.token.scuro}) {
            const QString s = QString::fromLatin1(c);
            // Seven characters with upper-case digits: "#3b82c4" fails against its own toUpper(),
            // "#FFF" fails on length, and "#GGGGGG" passes both but is no valid colour.
            EXPECT_TRUE(s.size() == 7 && s[0] == '#' && s.mid(1) == s.mid(1).toUpper() && QColor(s).isValid()) << v.nome;
        }
}

TEST(Tooltip, UnaSolaFinestraEChiusaAllUscita) {
    QWidget w;
    w.move(300, 300);
    w.resize(50, 20);
    w.show();
    _Tooltip* t = _tip(&w, "Aiuto");
    // A repeated call updates the text of the existing tooltip, which the label check further down
    // confirms, so a widget can be given a new text without piling up tooltips.
    EXPECT_EQ(_tip(&w, "Aiuto nuovo"), t);  // one tooltip per widget
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&w, &enter);
    QWidget* f = t->finestra();
    ASSERT_NE(f, nullptr);
    QApplication::sendEvent(&w, &enter);
    EXPECT_EQ(t->finestra(), f);
    // Offset from the widget's top-left corner: a corner at (300, 300) puts the tooltip at (320,
    // 272).
    EXPECT_EQ(f->pos(), w.mapToGlobal(QPoint(0, 0)) + QPoint(20, -28));
    EXPECT_EQ(f->findChild<QLabel*>()->text(), "Aiuto nuovo");
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&w, &leave);
    EXPECT_EQ(t->finestra(), nullptr);
}

TEST(Toolbar, OrdinePredefinitoEDelProfilo) {
    Ambiente amb;
    BrannocApp w(OpzioniAvvio{false});
    EXPECT_EQ(w._ordine_toolbar1().mid(0, 6),
              QStringList({"apri_adif", "importa_adif", "unisci", "importa_cbr", "salva_adif", "esporta_adif"}));
    EXPECT_EQ(w._toolbar_buttons.size(), 19);
    EXPECT_EQ(w._toolbar_buttons.value("apri_adif")->text(), "📂 Apri ADIF");
    EXPECT_EQ(w._toolbar_buttons.value("storico")->text(), "🕐 File recenti");
    w._set_lingua("EN");
    EXPECT_EQ(w._toolbar_buttons.value("storico")->text(), "🕐 Recent files");
    w._set_lingua("IT");

    QFile f(w.profili_path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"P": {"toolbar1_ordine": ["salva_adif", "ignoto", "apri_adif"], "toolbar1_disattivati": ["unisci"],
                      "toolbar2_disattivati": ["esporta_csv", "esporta_html"]}})");
    f.close();
    w.profilo_attivo = "P";
    const QStringList o = w._ordine_toolbar1();
    // Saved ids come first in their saved order, "ignoto" is dropped, and ids the profile does not
    // name follow in the default order, starting with importa_adif.
    EXPECT_EQ(o.mid(0, 3), QStringList({"salva_adif", "apri_adif", "importa_adif"}));
    EXPECT_EQ(o.size(), 10);
    w._ricostruisci_toolbar1();
    // 19 buttons less "unisci", "esporta_csv" and "esporta_html" leaves 16: this one call applies
    // the disabled lists of both toolbars.
    EXPECT_EQ(w._toolbar_buttons.size(), 16);
    EXPECT_FALSE(w._toolbar_buttons.contains("unisci"));
    w._set_lingua("EN");  // removed buttons are no longer relabelled
    EXPECT_EQ(w._toolbar_buttons.value("salva_adif")->text(), "💾 Save ADIF");
    w._set_lingua("IT");
}

TEST(Toolbar, UnaRigaSeCiStaAltrimentiVaACapo) {
    _WrapToolbar strip;
    // Item order becomes B0, B1, separator, B2, B3, so the separator is item 2 and B2 is item 3.
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton(QString("B%1").arg(i));
        b->setFixedSize(100, 32);
        strip.aggiungi(b);
        if (i == 1) strip.aggiungi_separatore();
    }
    auto* l = strip.layout();
    // One line: 32 pixels of button plus 12 of margins.
    EXPECT_EQ(l->heightForWidth(1000), 44);
    // At 250 pixels a third 100-pixel button does not fit, so the height is 12 + 32 + 4 + 32 = 80.
    EXPECT_EQ(l->heightForWidth(250), 80);  // two lines of 32-pixel buttons
    strip.resize(250, 80);
    // The strip is not shown, so the layout is given its rectangle by hand; the positions below
    // come from this call.
    l->setGeometry(QRect(0, 0, 250, 80));
    // The separator follows the second button and never starts a line.
    EXPECT_EQ(l->itemAt(2)->geometry().y(), l->itemAt(1)->geometry().y());
    EXPECT_EQ(l->itemAt(3)->geometry().topLeft(), QPoint(_FlowLayout::PX, _FlowLayout::PY + 32 + 4));
}

TEST(LayoutFinestra, SelezioneAbilitaEliminaSelezionati) {
    Ambiente amb;
    BrannocApp w(OpzioniAvvio{false});
    QStandardItemModel m(3, 2);
    w.tree->setModel(&m);
    // setModel() gives the view a new selection model, so the selection signals have to be
    // connected again after it.
    w._collega_tree();
    w.tree->selectRow(2);
    EXPECT_EQ(w._last_tree_sel, QList<int>({2}));
    EXPECT_TRUE(w.btn_elimina_sel->isEnabled());
    w.tree->clearSelection();
    EXPECT_FALSE(w.btn_elimina_sel->isEnabled());
    // A filled queue alone keeps the button on. Assigning the queue signals nothing, hence the
    // select and clear that follow to run the selection handler again.
    w._coda_export = {nuovo_qso({{"call", "K1A"}})};
    w.tree->selectRow(0);
    w.tree->clearSelection();
    EXPECT_TRUE(w.btn_elimina_sel->isEnabled());  // the queue is not empty
    // The model is declared after the window and dies first, so the view lets go of it here.
    w.tree->setModel(nullptr);
}
