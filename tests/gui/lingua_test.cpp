// The language switch: the sidebar filters showing "all", the status and
// filter lines, registered widgets (destroyed ones included), the toolbar,
// the navigation and the title.
#include "config.h"
#include "gui/main_window.h"

#include "ambiente_finestra.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace zok;

namespace {

struct Lingua {
    test::AmbienteFinestra amb;
    ~Lingua() { imposta_lingua(QStringLiteral("IT")); }
};

void scegli(QComboBox* c, const QString& valore) {
    int i = c->findText(valore);
    if (i < 0) {
        c->addItem(valore);
        i = c->count() - 1;
    }
    c->setCurrentIndex(i);
}

}  // namespace

TEST(CambioLingua, FiltriDellaBarraLaterale) {
    struct Caso {
        const char* valore;
        const char* banda_en;  // what the band filter shows after the switch
        const char* modo_en;
        const char* banda_it;  // and after switching back
        const char* modo_it;
    };
    const Caso casi[] = {
        {"Tutte", "All", "All", "Tutte", "Tutti"},
        {"all", "All", "All", "Tutte", "Tutti"},
        {"TUTTI", "All", "All", "Tutte", "Tutti"},
        {"20M", "20M", "20M", "20M", "20M"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.valore);
        Lingua l;
        BrannocApp& w = l.amb.app;
        const QString log =
            l.amb.tmp.scrivi("log.adi", "<call:3>K1A<band:3>20m<mode:2>CW<EOR><call:4>W1AW<band:3>40m<mode:3>FT8<EOR>");
        w._carica_adif_da_path(log);
        scegli(w._fil_banda_om, QString::fromLatin1(c.valore));
        scegli(w._fil_modo_om, QString::fromLatin1(c.valore));
        w._set_lingua(QStringLiteral("EN"));
        EXPECT_EQ(w._fil_banda_om->currentText(), QString::fromLatin1(c.banda_en));
        EXPECT_EQ(w._fil_modo_om->currentText(), QString::fromLatin1(c.modo_en));
        // The lists were rebuilt: the first entry reads in English, the bands stay.
        EXPECT_EQ(w._fil_banda_om->itemText(0), QStringLiteral("All"));
        EXPECT_GE(w._fil_banda_om->findText(QStringLiteral("40M")), 1);
        w._set_lingua(QStringLiteral("IT"));
        EXPECT_EQ(w._fil_banda_om->currentText(), QString::fromLatin1(c.banda_it));
        EXPECT_EQ(w._fil_modo_om->currentText(), QString::fromLatin1(c.modo_it));
    }
}

TEST(CambioLingua, RigaDeiFiltriConESenzaFiltro) {
    Lingua l;
    BrannocApp& w = l.amb.app;
    const QString log = l.amb.tmp.scrivi("log.adi", "<call:3>K1A<band:3>20m<EOR><call:4>W1AW<band:3>40m<EOR>");
    w._carica_adif_da_path(log);
    // A log, no filter: the line takes the new language.
    w._set_lingua(QStringLiteral("EN"));
    EXPECT_EQ(w.lbl_filtri->text(), QStringLiteral("No active filter"));
    w.entry_search->setText(QStringLiteral("W1AW"));
    w._esegui_ricerca();
    const QString attivo = w.lbl_filtri->text();
    ASSERT_NE(attivo, QStringLiteral("No active filter"));
    w._set_lingua(QStringLiteral("IT"));
    EXPECT_EQ(w.lbl_filtri->text(), attivo);
    // A filter that matched every QSO counts as none.
    w.entry_search->setText(QStringLiteral("W"));
    w._esegui_ricerca();
    w.entry_search->setText(QString());
    w._esegui_ricerca();
    w._set_lingua(QStringLiteral("EN"));
    EXPECT_EQ(w.lbl_filtri->text(), QStringLiteral("No active filter"));
}

TEST(CambioLingua, WidgetRegistratiAncheDistrutti) {
    Lingua l;
    BrannocApp& w = l.amb.app;
    auto* morto = new QLabel(&w);
    w._registra_widget(QStringLiteral("grafici"), morto);
    auto* tick = new QPushButton(&w);
    w._registra_widget(QStringLiteral("qsl_card"), tick);
    auto* grafici = new QLabel(&w);
    w._registra_widget(QStringLiteral("grafici"), grafici);
    auto* ignoto = new QLabel(QStringLiteral("resta"), &w);
    w._registra_widget(QStringLiteral("chiave_che_non_esiste"), ignoto);
    delete morto;
    const QString titolo = w.windowTitle();
    w._set_lingua(QStringLiteral("EN"));
    // Keys without a prefix of their own take the fixed one; qsl_card in capitals.
    EXPECT_EQ(tick->text(), QStringLiteral("📮  PRINT QSL LABELS"));
    EXPECT_EQ(grafici->text(), QStringLiteral("📊 Activity charts"));
    EXPECT_EQ(ignoto->text(), QStringLiteral("chiave_che_non_esiste"));  // set when registered, as T gives it
    // The rest of the switch still ran.
    EXPECT_EQ(w._nav_buttons.value("nav_graf")->text(), QStringLiteral("📊  Charts"));
    EXPECT_EQ(w.windowTitle(), titolo);
    for (const auto& r : w._widget_refs) EXPECT_FALSE(r.widget.isNull());
}

TEST(CambioLingua, BarraStrumentiENavigazione) {
    Lingua l;
    BrannocApp& w = l.amb.app;
    w.setWindowTitle(QStringLiteral("ADIF ZOK 2.6  ·  Casa  —  LOGGER"));
    w._set_lingua(QStringLiteral("EN"));
    EXPECT_EQ(w._toolbar_buttons.value("genera_pdf")->text(), QStringLiteral("📄 Generate PDF"));
    EXPECT_EQ(w._toolbar_buttons.value("qsl_card")->text(), QStringLiteral("📮 Print QSL labels"));
    EXPECT_EQ(w._toolbar_buttons.value("grafici")->text(), QStringLiteral("📊 Activity charts"));
    EXPECT_EQ(w._nav_buttons.value("nav_graf")->text(), QStringLiteral("📊  Charts"));
    EXPECT_EQ(w._ep_modifica_lbl->text(), QStringLiteral("— select a QSO from the grid —"));
    EXPECT_EQ(w.var_lingua, QStringLiteral("EN"));
    EXPECT_EQ(LINGUA(), QStringLiteral("EN"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("ADIF ZOK 2.6  ·  Casa  —  LOGGER"));
    w._set_lingua(QStringLiteral("IT"));
    EXPECT_EQ(w._toolbar_buttons.value("genera_pdf")->text(), QStringLiteral("📄 Genera PDF"));
    EXPECT_EQ(w._nav_buttons.value("nav_graf")->text(), QStringLiteral("📊  Grafici"));
}
