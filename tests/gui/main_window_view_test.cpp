// The main window as the operator sees it: a top bar whose controls stay in
// place, date sorts, the sort direction on the heading, tooltips of clipped
// cells, the filter line under a sidebar filter, Qt's own texts in the
// program's language and colours that read in both appearances.
#include "config.h"
#include "gui/main_window.h"
#include "gui/qso_table_model.h"
#include "gui/theme_manager.h"
#include "gui/top_bar.h"
#include "gui/traduzioni_qt.h"
#include "theme.h"

#include "ambiente_finestra.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTableView>
#include <QToolTip>
#include <gtest/gtest.h>

using namespace zok;

namespace {

// A shown window of a chosen width, since geometry and visibility mean little before the first
// layout pass. The base supplies the window as app, and its destructor runs after this one's body,
// so the window is still alive when the language is set back.
struct Finestra : test::AmbienteFinestra {
    explicit Finestra(const char* lingua = "IT", int larghezza = 1100) {
        app._set_lingua(QString::fromLatin1(lingua));
        app.resize(larghezza, 850);
        app.show();
        assesta();
    }
    ~Finestra() {
        app._set_lingua(QStringLiteral("IT"));
        theme_manager().imposta_aspetto(QStringLiteral("Light"));
    }
    // Brings the layout to rest: processEvents() delivers the posted layout requests, activate()
    // forces what is still pending, and three rounds give a change in one layout time to reach the
    // other. Call it after a text change and before reading a geometry.
    void assesta() {
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            if (app.centralWidget() && app.centralWidget()->layout()) app.centralWidget()->layout()->activate();
            if (app._topbar->layout()) app._topbar->layout()->activate();
        }
    }
    // Geometry of every control of the top bar, by object.
    QMap<const QWidget*, QRect> geometrie() const {
        QMap<const QWidget*, QRect> g;
        // Direct children only, so the inner parts of a compound control are left out. Hidden
        // controls are skipped, which also means that one which appears or vanishes makes the maps
        // differ.
        for (QWidget* w : app._topbar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (w->isVisible()) g.insert(w, w->geometry());
        return g;
    }
};

QsoList log_di(int n) {
    QsoList l;
    for (int i = 0; i < n; ++i)
        l << nuovo_qso({{"call", QStringLiteral("K%1").arg(i)}, {"qso_date", "20240101"}, {"band", "20M"}});
    return l;
}

}  // namespace

// ---- top bar ------------------------------------------------------------------

TEST(BarraSuperiore, IControlliNonSiSpostanoQuandoCambianoLeEtichette) {
    const QString lungo = QStringLiteral("Caricato: un_nome_di_log_molto_lungo_davvero_2024_contest_completo.adif (30000 QSO)");
    const QString lungo_f = QStringLiteral("[BANDA=20M  4523/30000 QSO — Ctrl+Click per rimuovere]");
    for (const char* lingua : {"IT", "EN"}) {
        for (int larghezza : {1000, 1100, 1600}) {
            SCOPED_TRACE(std::string(lingua) + " " + std::to_string(larghezza));
            Finestra f(lingua, larghezza);
            const auto prima = f.geometrie();
            // One text long, then the other, then both, then none, then the real idle texts, so
            // neither label can push its neighbours by growing or by shrinking.
            const struct {
                QString stato, filtri;
            } testi[] = {{lungo, QStringLiteral("x")}, {QStringLiteral("y"), lungo_f}, {lungo, lungo_f},
                         {QString(), QString()}, {T("nessun_file"), T("nessun_filtro")}};
            for (const auto& t : testi) {
                f.app.lbl_status->setText(t.stato);
                f.app.lbl_filtri->setText(t.filtri);
                f.app.lbl_selezione->setText(QStringLiteral("📋 30000 in coda"));
                f.assesta();
                EXPECT_EQ(f.geometrie(), prima);
            }
            // Every control lies inside the bar and none covers another.
            const QRect barra = f.app._topbar->rect();
            const auto g = f.geometrie();
            for (auto a = g.begin(); a != g.end(); ++a) {
                EXPECT_TRUE(barra.contains(*a)) << a.key()->metaObject()->className();
                // The inner loop starts after a, so each pair is tested once and no control is
                // compared with itself.
                for (auto b = std::next(a); b != g.end(); ++b) EXPECT_FALSE(a->intersects(*b));
            }
            // The search box ends at the right edge with its "✕" just before it.
            const QRect cerca = f.app.entry_search->geometry(), x = f.app.btn_search_clear->geometry();
            EXPECT_EQ(cerca.right(), barra.right() - _BarraLogLayout::PX);
            EXPECT_EQ(x.center().y(), cerca.center().y());
            EXPECT_LT(x.right(), cerca.left());
            EXPECT_LE(cerca.left() - x.right(), 8);
            // The bar never takes more than two lines.
            EXPECT_LE(f.app._topbar->height(), 72);
        }
    }
}

TEST(BarraSuperiore, UnaRigaQuandoCiSta) {
    Finestra f("IT", 2400);
    const auto g = f.geometrie();
    // Without a control in the map the loop would pass and prove nothing.
    ASSERT_FALSE(g.isEmpty());
    // A bottom of 35 is the last row of a 36-pixel line, so a control wrapped to a second line
    // fails.
    for (const QRect& r : g) EXPECT_LT(r.bottom(), 36);
    EXPECT_EQ(f.app._topbar->height(), 36);
    EXPECT_EQ(f.app.entry_search->geometry().right(), f.app._topbar->rect().right() - _BarraLogLayout::PX);
    // Left to right as the bar's order: title side first, the search box last.
    EXPECT_LT(f.app.lbl_status->geometry().left(), f.app.sw_recenti->geometry().left());
    EXPECT_LT(f.app.btn_desel->geometry().right(), f.app.lbl_filtri->geometry().left());
}

TEST(BarraSuperiore, TestoTroppoLungoTagliatoConIlTestoInteroNelSuggerimento) {
    Finestra f("IT", 1100);
    auto* stato = qobject_cast<EtichettaElisa*>(f.app.lbl_status);
    ASSERT_NE(stato, nullptr);
    const QString lungo = QStringLiteral("Caricato: un_nome_di_log_molto_lungo_davvero_2024_completo.adif (30000 QSO)");
    stato->setText(lungo);
    f.assesta();
    // The long text and its clipped form live side by side: text() returns what was set,
    // testo_visibile() what fits the width. Code that reads the label back gets the whole text.
    EXPECT_TRUE(stato->elisa());
    EXPECT_TRUE(stato->testo_visibile().endsWith(u'…'));
    EXPECT_EQ(stato->text(), lungo);  // the text itself stays whole
    QHelpEvent e(QEvent::ToolTip, QPoint(5, 5), stato->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(stato, &e);
    EXPECT_EQ(QToolTip::text(), lungo);
    QToolTip::hideText();
    stato->setText(QStringLiteral("Ok"));
    // No settling needed: a text change alone updates the clipping, as the label keeps its width.
    EXPECT_FALSE(stato->elisa());
    EXPECT_EQ(stato->testo_visibile(), "Ok");
}

// ---- table --------------------------------------------------------------------

TEST(TabellaVista, IntestazioneMostraLaDirezioneDellOrdinamento) {
    Finestra f;
    // Loaded as A, B, C and ordered by date as C, B, A. Sorted as day-first text, 01/01/2002,
    // 01/01/2005, 01/02/2002, B would come last, so finding A in the last row shows that the year
    // counts first.
    f.app.qsos_caricati = {nuovo_qso({{"call", "A"}, {"qso_date", "20050101"}}),
                           nuovo_qso({{"call", "B"}, {"qso_date", "20020201"}}),
                           nuovo_qso({{"call", "C"}, {"qso_date", "20020101"}})};
    f.app._aggiorna_tree();
    QHeaderView* h = f.app.tree->horizontalHeader();
    EXPECT_FALSE(h->isSortIndicatorShown());
    f.app._sort_tree("data");
    EXPECT_TRUE(h->isSortIndicatorShown());
    EXPECT_EQ(h->sortIndicatorSection(), colonna_da_id("data"));
    EXPECT_EQ(h->sortIndicatorOrder(), Qt::AscendingOrder);
    EXPECT_EQ(f.app._modello_tree->testo(0, colonna_da_id("call")), "C");
    EXPECT_EQ(f.app._modello_tree->testo(2, colonna_da_id("call")), "A");
    // A click on the heading itself sorts the other way.
    h->sectionClicked(colonna_da_id("data"));
    // Emitting the signal stands in for the mouse. A second sort on the same column turns the
    // direction, and rows and arrow have to agree.
    EXPECT_EQ(h->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(f.app._modello_tree->testo(0, colonna_da_id("call")), "A");
    // A refresh shows the list order again, and no arrow.
    f.app._aggiorna_tree();
    EXPECT_FALSE(h->isSortIndicatorShown());
}

TEST(TabellaVista, CellaTagliataHaIlTestoInteroComeSuggerimento) {
    Finestra f;
    f.app.qsos_caricati = {nuovo_qso({{"call", "IK1ABC"}, {"freq", "10.136000000"}, {"mode", "SSB"},
                                      {"submode", "USB"}, {"band", "30M"}})};
    f.app._aggiorna_tree();
    f.assesta();
    // Returns the tooltip shown for a cell of row 0, or an empty string. The old tooltip is closed
    // first, because QToolTip::text() is global and would report the previous cell's text.
    auto suggerimento = [&](const char* id) {
        QToolTip::hideText();
        const QModelIndex ix = f.app._modello_tree->index(0, colonna_da_id(QString::fromLatin1(id)));
        const QPoint p = f.app.tree->visualRect(ix).center();
        // Item views take tooltip events on the viewport, so the cell's centre is given in
        // viewport coordinates and mapped to the screen from there.
        QHelpEvent e(QEvent::ToolTip, p, f.app.tree->viewport()->mapToGlobal(p));
        QApplication::sendEvent(f.app.tree->viewport(), &e);
        // An event left unaccepted showed no tooltip.
        return e.isAccepted() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(suggerimento("freq"), "10.136000000");
    EXPECT_EQ(suggerimento("modo"), "SSB (USB)");
    EXPECT_EQ(suggerimento("banda"), "");  // fits: no tooltip
    QToolTip::hideText();
}

TEST(TabellaVista, ColonnaNumeroSiAdattaAlleCifre) {
    Finestra f;
    const int n = colonna_da_id("n");
    f.app.qsos_caricati = log_di(3);
    f.app._aggiorna_tree();
    // The width for one-digit numbers, compared again once the log has shrunk back to three rows.
    const int base = f.app.tree->columnWidth(n);
    f.app.qsos_caricati = log_di(30000);
    f.app._aggiorna_tree();
    const QFontMetrics fm(f.app.tree->font());
    EXPECT_GE(f.app.tree->columnWidth(n), fm.horizontalAdvance(QStringLiteral("30000")) + 6);
    // The widest number shown is the one that counts: with only 500 rows the
    // numbers still run to 30000 when newest first.
    f.app.sw_recenti->setChecked(true);
    f.app.sw_solo500->setChecked(true);
    EXPECT_GE(f.app.tree->columnWidth(n), fm.horizontalAdvance(QStringLiteral("30000")) + 6);
    f.app.sw_recenti->setChecked(false);
    EXPECT_LT(f.app.tree->columnWidth(n), fm.horizontalAdvance(QStringLiteral("30000")) + 6 + 1);
    f.app.qsos_caricati = log_di(3);
    f.app._aggiorna_tree();
    EXPECT_EQ(f.app.tree->columnWidth(n), base);
    // A width the operator chose is left alone.
    f.app.tree->setColumnWidth(n, base + 40);
    f.app.qsos_caricati = log_di(30000);
    f.app._aggiorna_tree();
    EXPECT_EQ(f.app.tree->columnWidth(n), base + 40);
}

// ---- filter line ----------------------------------------------------------------

TEST(RigaFiltri, FiltroLateraleNonDiceNessunFiltro) {
    Finestra f;
    f.app.qsos_caricati = log_di(10);
    // One call out of ten becomes IK2XYZ, and the lower-case "ik2" typed below has to find it,
    // which gives 1 of 10.
    f.app.qsos_caricati[3]->set(u"call", QStringLiteral("IK2XYZ"));
    f.app._aggiorna_tree();
    f.app._fil_call->setText(QStringLiteral("ik2"));
    f.app._applica_filtri_sidebar();
    EXPECT_EQ(f.app.sb_filt->text(), "[Filtro attivo: 1/10]");
    EXPECT_EQ(f.app.lbl_filtri->text(), "Filtro attivo: 1 / 10 QSO selezionati");
    // A panel filter that keeps the whole log is no filter.
    f.app._fil_call->clear();
    f.app._applica_filtri_sidebar();
    EXPECT_EQ(f.app.lbl_filtri->text(), "Nessun filtro attivo");
    EXPECT_EQ(f.app.sb_filt->text(), "");
}

// ---- Qt's own texts -----------------------------------------------------------------

TEST(TraduzioniQt, SeguonoLaLinguaDelProgramma) {
    // The translation is a file of the installed Qt; where it is missing the test is skipped and
    // not failed.
    if (!QFile::exists(QDir(cartella_traduzioni_qt()).filePath("qtbase_it.qm")))
        GTEST_SKIP() << "Qt's Italian translation is not installed (qt6-translations-l10n)";
    Finestra f("IT");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Annulla");
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), "Look in:");
    f.app._set_lingua("EN");
    // translate() returns the source text when no translator knows it, so English needs the
    // Italian translator removed and nothing put in its place.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), "Look in:");
    f.app._set_lingua("IT");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Annulla");
    // Switching twice installs one translator, not two.
    EXPECT_TRUE(installa_traduzioni_qt("IT"));
    // Italian was already in place when installed again just above. If the two had stacked up,
    // this single removal would leave one behind and "Cancel" would still come out as "Annulla";
    // the false result tells that no translation is in use.
    EXPECT_FALSE(installa_traduzioni_qt("EN"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
}

// ---- colours ------------------------------------------------------------------------

TEST(Colori, TestoDeiBottoniLeggibileSuOgniRiempimento) {
    // Every fill a button of the main window takes, in both appearances.
    const theme::Token riempimenti[] = {theme::PRIMARY,   theme::PRIMARY_H,   theme::SUCCESS_H,
                                        theme::SUCCESS,   theme::WARNING_H,   {"#2F855A", "#276749"},
                                        {"#C53030", "#9B2C2C"}, {"#C05621", "#9C4221"}, {"#4A5568", "#4A5568"}};
    for (const theme::Token& t : riempimenti)
        for (bool scuro : {false, true}) {
            const QString fondo = t.per(scuro);
            // 4.5:1 is the WCAG minimum for normal-size text. The nine fills in two appearances
            // make 18 checks, and the message gives the fill that fails.
            EXPECT_GE(contrasto(QColor(inchiostro_su(fondo)), QColor(fondo)), 4.5) << fondo.toStdString();
        }
    // White stays wherever it reads.
    EXPECT_EQ(inchiostro_su("#276749"), "white");
    EXPECT_NE(inchiostro_su("#C98F3B"), "white");
}

namespace {
// A pixel of `w` as drawn over its parent.
QColor pixel(QWidget* w, QPoint p) {
    // The parent is drawn and not the widget alone, so that a button without a fill shows the bar
    // behind it. Each call renders the whole parent again; w must have one.
    QWidget* su = w->parentWidget();
    return su->grab().toImage().pixelColor(w->mapToParent(p));
}
}  // namespace

TEST(Colori, CaselleEBottoniDisattiviSiVedonoInEntrambiGliAspetti) {
    for (bool scuro : {false, true}) {
        SCOPED_TRACE(scuro ? "dark" : "light");
        theme_manager().imposta_aspetto(scuro ? QStringLiteral("Dark") : QStringLiteral("Light"));
        QWidget fondo;
        const QColor sfondo(scuro ? "#131313" : "#D1DBE8");  // the top bar's own background
        fondo.setObjectName("fondo");
        // The selector names this one widget, so the background does not pass to the controls
        // under test.
        fondo.setStyleSheet(QStringLiteral("QWidget#fondo { background: %1; }").arg(sfondo.name()));
        fondo.setAttribute(Qt::WA_StyledBackground, true);
        auto* l = new QHBoxLayout(&fondo);
        auto* casella = new QCheckBox(QStringLiteral("Solo 500"), &fondo);
        auto* scelta = new QRadioButton(QStringLiteral("Sostituisci"), &fondo);
        auto* attivo = new QPushButton(QStringLiteral("Elimina"), &fondo);
        auto* spento = new QPushButton(QStringLiteral("Elimina"), &fondo);
        for (QPushButton* b : {attivo, spento}) {
            b->setFixedSize(90, 24);
            // Both buttons get the same colours and size, so the enabled state is the only
            // difference between them.
            colora_bottone(b, theme::WARNING_H, theme::WARNING_H);
        }
        spento->setEnabled(false);
        l->addWidget(casella);
        l->addWidget(scelta);
        l->addWidget(attivo);
        l->addWidget(spento);
        fondo.resize(400, 40);
        fondo.show();
        QApplication::processEvents();

        // The unticked box's and the unchosen option's frames stand out from
        // the bar by at least 3:1.
        const QImage img = fondo.grab().toImage();
        const std::pair<QAbstractButton*, QStyle::SubElement> indicatori[] = {
            {casella, QStyle::SE_CheckBoxIndicator}, {scelta, QStyle::SE_RadioButtonIndicator}};
        for (const auto& [b, elemento] : indicatori) {
            QStyleOptionButton opt;
            opt.initFrom(b);
            const QRect ind = b->style()->subElementRect(elemento, &opt, b);
            double massimo = 0;
            // Scans the three leftmost columns of the indicator and keeps the strongest contrast,
            // so rounded corners and soft edge pixels do not decide the result. The coordinates
            // index the image directly, which holds at a device pixel ratio of 1.
            for (int y = ind.top(); y <= ind.bottom(); ++y)
                for (int x = ind.left(); x <= ind.left() + 2; ++x)
                    massimo = std::max(massimo, contrasto(img.pixelColor(b->mapToParent(QPoint(x, y))), sfondo));
            EXPECT_GE(massimo, 3.0) << b->text().toStdString();
        }

        // An enabled button shows its fill; a disabled one loses it, keeping an edge.
        EXPECT_EQ(pixel(attivo, {4, 12}).name(), QColor(theme::WARNING_H.per(scuro)).name());
        EXPECT_EQ(pixel(spento, {6, 12}).name(), sfondo.name());
        double bordo = 0;
        for (int x = 0; x < 3; ++x) bordo = std::max(bordo, contrasto(pixel(spento, {x, 12}), sfondo));
        EXPECT_GE(bordo, 3.0);
    }
    // No fixture restores the appearance here, so the test does it itself for the ones that
    // follow.
    theme_manager().imposta_aspetto(QStringLiteral("Light"));
}
