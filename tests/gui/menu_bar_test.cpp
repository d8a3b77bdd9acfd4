// The menu bar as the operator sees it, in both languages; its check items
// across rebuilds; the application-wide keys on the main window and on another
// open window.
#include "config.h"
#include "gui/main_window.h"
#include "gui/theme_manager.h"

#include "ambiente_finestra.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace zok;

namespace {

// "# title" per menu, "----" per separator, "[x] "/"[ ] " before check
// items, "> " before a submenu, whose items follow indented by two.
QStringList leggi_menu(QMenu* m, const QString& rientro = {}) {
    // Flattens a menu into lines in the order shown, calling itself for submenus with two more
    // spaces of indent. Each action yields one line of its own, so a missing or moved item shifts
    // the list.
    QStringList out;
    for (QAction* a : m->actions()) {
        if (a->isSeparator()) out << rientro + QStringLiteral("----");
        else if (a->menu()) {
            out << rientro + QStringLiteral("> ") + a->text();
            out << leggi_menu(a->menu(), rientro + QStringLiteral("  "));
        } else if (a->isCheckable())
            out << rientro + (a->isChecked() ? QStringLiteral("[x] ") : QStringLiteral("[ ] ")) + a->text();
        else out << rientro + a->text();
    }
    return out;
}

// Reads the whole bar, top titles included. Each title must have a menu, as the pointer is used
// unchecked; the tear-off check rides along on each read.
QStringList leggi_barra(const BrannocApp& w) {
    QStringList out;
    for (QAction* a : w.menuBar()->actions()) {
        out << QStringLiteral("# ") + a->text();
        EXPECT_FALSE(a->menu()->isTearOffEnabled());
        out << leggi_menu(a->menu());
    }
    return out;
}

QStringList righe(std::initializer_list<const char*> l) {
    QStringList out;
    for (const char* s : l) out << QString::fromUtf8(s);
    return out;
}

// Order, separators, indentation and check marks are all part of the expectation. The part after
// the tab is the key shown at the right of an item. The marks are those of a new window: the check
// after opening is off, the row colouring on.
const QStringList MENU_IT = righe({
    "# File", "Apri ADIF…\tCtrl+O", "🧠 Importa ADIF intelligente…", "Unisci ADIF…", "Importa Cabrillo…",
    "📥 Importa da Ham Radio Deluxe…", "📥 Importa da Log4OM…", "----", "Salva ADIF\tCtrl+S", "----",
    "File recenti…", "----", "[ ] Controlla campi principali dopo l'apertura", "----", "Esci\tAlt+F4",
    "# Modifica", "Aggiungi QSO…\tCtrl+N", "----", "Editor Log ADIF (obsoleto)", "Dupe Check…",
    "Deduci Country da nominativo…", "----", "Filtri QSO…",
    "# Esporta", "Genera PDF…\tCtrl+P", "📤 Esporta ADIF", "Esporta CSV…", "Esporta Excel…", "Esporta HTML Web…",
    "----", "Esporta Cabrillo contest…",
    "# QSL", "Stampa etichette QSL…", "🎨 QSL Card Designer…", "----", "🔍 Cerca QSL Manager QB2NWE…",
    "📡 Info stazione HamQTH…", "----", "> 📤 Carica su…", "  Carica su Cloudlog…", "  Carica su Clublog…",
    "  Carica su LoTW…", "  Carica su eQSL…", "  Carica su QO-100 DX Club…", "> 📥 Scarica da…",
    "  Scarica da LoTW…", "  🔄 Allinea log a LoTW", "  Scarica da eQSL…", "----", "🔄 Sync completo…",
    "# Visualizza", "Grafici attivitá…", "📡 DX Cluster…", "📻 WSJT-X Live…", "Passaggi satelliti",
    "Award · WAS · DXCC · WAC · WAZ · VUCC · WPX · IOTA · USA-CA · WAJA", "----",
    "[x] 🎨 Colora righe per modo (FT8/CW/SAT…)",
    "# Strumenti", "Calcolatore Distanza/Bearing…", "🛰️ Dottore SAT (compatibilità LoTW)…",
    "# Impostazioni", "⚙ Preferenze…", "----", "🎛 Personalizza toolbar…", "📋 Personalizza colonne…", "----",
    "> 🖨 Aspetto PDF", "  Colori PDF…", "  Colori HTML Web…", "  Formato pagina PDF…", "  📋 Opzioni registro PDF…",
    "  Colonne PDF…", "> Radio", "  📻 Impostazioni radio / OmniRig…", "  📡 Display radio in tempo reale…", "----",
    "> 👤 Profili operatore", "  Profili operatore…", "  📂 Imposta log ufficiale del profilo…",
    "  Salva profilo corrente", "  🗂 Cartella backup log/DB…", "  ♻ Ripristina da backup/cloud…", "----",
    "# Aiuto", "Manuale utente…", "----", "Informazioni su ADIF ZOK 2.6…",
});

// Same structure as MENU_IT line by line, so a command added to the menu needs a row at the same
// place in both lists.
const QStringList MENU_EN = righe({
    "# File", "Open ADIF…\tCtrl+O", "🧠 Smart ADIF import…", "Merge ADIF…", "Import Cabrillo…",
    "📥 Import from Ham Radio Deluxe…", "📥 Import from Log4OM…", "----", "Save ADIF\tCtrl+S", "----",
    "Recent files…", "----", "[ ] Check key fields after opening", "----", "Exit\tAlt+F4",
    "# Edit", "Add QSO…\tCtrl+N", "----", "ADIF Log Editor (obsolete)", "Dupe Check…", "Infer Country from callsign…",
    "----", "QSO Filters…",
    "# Export", "Generate PDF…\tCtrl+P", "📤 Export ADIF", "Export CSV…", "Export Excel…", "Export HTML Web…", "----",
    "Export Cabrillo contest…",
    "# QSL", "Print QSL labels…", "🎨 QSL Card Designer…", "----", "🔍 Search QSL Manager QB2NWE…",
    "📡 HamQTH station info…", "----", "> 📤 Upload to…", "  Upload to Cloudlog…", "  Upload to Clublog…",
    "  Upload to LoTW…", "  Upload to eQSL…", "  Upload to QO-100 DX Club…", "> 📥 Download from…",
    "  Download from LoTW…", "  🔄 Align log to LoTW", "  Download from eQSL…", "----", "🔄 Full sync…",
    "# View", "Activity charts…", "📡 DX Cluster…", "📻 WSJT-X Live…", "Passaggi satelliti",
    "Award · WAS · DXCC · WAC · WAZ · VUCC · WPX · IOTA · USA-CA · WAJA", "----",
    "[x] 🎨 Color rows by mode (FT8/CW/SAT…)",
    "# Tools", "Distance/Bearing Calculator…", "🛰️ SAT Doctor (LoTW compatibility)…",
    "# Settings", "⚙ Preferences…", "----", "🎛 Customize toolbar…", "📋 Customize columns…", "----",
    "> 🖨 PDF appearance", "  PDF colors…", "  HTML Web colors…", "  PDF page format…", "  📋 PDF log options…",
    "  PDF columns…", "> Radio", "  📻 Radio / OmniRig settings…", "  📡 Live radio display…", "----",
    "> 👤 Operator profiles", "  Operator profiles…", "  📂 Set the profile's official log…",
    "  Save current profile", "  🗂 Log/DB backup folder…", "  ♻ Restore from backup/cloud…", "----",
    "# Help", "User manual…", "----", "About ADIF ZOK 2.6…",
});

// Runs to the end of the longer list. value() gives an empty string past the end, so missing and
// surplus rows show up as failures with their row number instead of an index error.
void confronta(const QStringList& letto, const QStringList& atteso) {
    for (int i = 0; i < std::max(letto.size(), atteso.size()); ++i)
        EXPECT_EQ(letto.value(i).toStdString(), atteso.value(i).toStdString()) << "riga " << i;
}

// Resets the process-wide language after each test; the destructor body runs before amb, and with
// it the window, goes away.
struct Lingua {
    test::AmbienteFinestra amb;
    ~Lingua() { imposta_lingua(QStringLiteral("IT")); }
};

// Looks an item up by object name at any depth, null if there is none. A language change rebuilds
// the menus, so look it up again afterwards and do not keep the pointer.
QAction* azione(const BrannocApp& w, const char* nome) {
    return w.menuBar()->findChild<QAction*>(QString::fromLatin1(nome));
}

}  // namespace

TEST(BarraMenu, VociInItalianoEInIngleseEDopoIlRitorno) {
    Lingua l;
    BrannocApp& w = l.amb.app;
    confronta(leggi_barra(w), MENU_IT);
    w._set_lingua(QStringLiteral("EN"));
    confronta(leggi_barra(w), MENU_EN);
    w._set_lingua(QStringLiteral("IT"));
    // The way back catches items that a rebuild leaves behind or adds twice.
    confronta(leggi_barra(w), MENU_IT);
}

TEST(BarraMenu, LeSpunteSeguonoLeVariabiliAttraversoIRifacimenti) {
    Lingua l;
    BrannocApp& w = l.amb.app;
    const QString flag = w.impostazioni_apertura_path;
    // trigger() flips the mark and runs the item's handler, like a click: this one goes from off
    // to on, and var_colora_righe below from on to off.
    azione(w, "var_controllo_post_apertura")->trigger();
    EXPECT_TRUE(w.var_controllo_post_apertura);
    // The setting is stored at once.
    EXPECT_TRUE(test::CartellaTemp::leggi(flag).contains("true")) << test::CartellaTemp::leggi(flag).constData();
    azione(w, "var_colora_righe")->trigger();
    EXPECT_FALSE(w.var_colora_righe);
    w._set_lingua(QStringLiteral("EN"));
    // The rebuilt items take their marks from the variables; with fresh defaults both would show
    // the opposite.
    EXPECT_TRUE(azione(w, "var_controllo_post_apertura")->isChecked());
    EXPECT_FALSE(azione(w, "var_colora_righe")->isChecked());
    azione(w, "var_colora_righe")->trigger();
    EXPECT_TRUE(w.var_colora_righe);
    // Changed elsewhere (a profile applied): the item shows it when its menu opens.
    w.var_colora_righe = false;
    // Sends the signal that opening a menu gives, without showing it, and only for the menu that
    // holds the item.
    for (QAction* m : w.menuBar()->actions())
        if (m->menu()->actions().contains(azione(w, "var_colora_righe"))) Q_EMIT m->menu()->aboutToShow();
    EXPECT_FALSE(azione(w, "var_colora_righe")->isChecked());
    // The refresh goes from variable to item only; setting the mark must not flip the variable
    // back.
    EXPECT_FALSE(w.var_colora_righe);
}

TEST(BarraMenu, OgniVoceChiamaUnComandoNoto) {
    Lingua l;
    BrannocApp& w = l.amb.app;
    int voci = 0;
    std::function<void(QMenu*)> visita = [&](QMenu* m) {
        for (QAction* a : m->actions()) {
            if (a->isSeparator()) continue;
            if (a->menu()) {
                visita(a->menu());
                continue;
            }
            ++voci;
            const QString n = a->objectName();
            // An item's object name is its command's key. The exceptions are the exit item and the
            // check items, whose names begin with var_.
            EXPECT_TRUE(BrannocApp::_comandi().contains(n) || n == u"_chiudi_app" || n.startsWith(u"var_"))
                << n.toStdString();
        }
    };
    for (QAction* a : w.menuBar()->actions()) visita(a->menu());
    // By menu: 10 + 5 + 6 + 13 + 6 + 2 + 15 + 2 = 59. The total also guards against a walk that
    // finds no items and so checks nothing.
    EXPECT_EQ(voci, 59);
}

TEST(BarraMenu, EsciPassaPerLaDomandaDiChiusura) {
    Lingua l;
    BrannocApp& w = l.amb.app;
    w.show();
    w.qsos_caricati << std::make_shared<QsoRecord>();
    w._log_modificato = true;
    // Queued before the trigger, because the prompt takes its answer while the command is still
    // running. Cancel has to leave the window open.
    l.amb.prompt.si_no_annulla.enqueue(Risposta::Annulla);
    azione(w, "_chiudi_app")->trigger();
    EXPECT_EQ(l.amb.prompt.conta("si_no_annulla"), 1);
    EXPECT_TRUE(w.isVisible());
}

TEST(BarraMenu, TastiDellApplicazioneSuOgniFinestra) {
    Lingua l;
    BrannocApp& w = l.amb.app;
    w.show();
    QWidget altra;
    // A second top-level window with no key bindings of its own, so a key that works there is
    // bound for the whole application.
    altra.show();
    for (QWidget* dove : {static_cast<QWidget*>(&w), &altra}) {
        SCOPED_TRACE(dove == &w ? "finestra principale" : "altra finestra");
        dove->activateWindow();
        // Sets the active window inside Qt, so the test does not wait for the window system to
        // grant activateWindow().
        QApplication::setActiveWindow(dove);
        const int file_prima = l.amb.prompt.conta("apri_file");
        const int url_prima = int(l.amb.tmp.shell.aperti.size());
        QTest::keyClick(dove, Qt::Key_O, Qt::ControlModifier);
        EXPECT_EQ(l.amb.prompt.conta("apri_file"), file_prima + 1);
        QTest::keyClick(dove, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(l.amb.prompt.conta("apri_file"), file_prima + 1);
        QTest::keyClick(dove, Qt::Key_F1);
        ASSERT_EQ(l.amb.tmp.shell.aperti.size(), url_prima + 1);
        EXPECT_EQ(l.amb.tmp.shell.aperti.last(), SITO_WEB + QStringLiteral("/manuale-adif-zok/"));
    }
    // A rebuild binds each key again, once.
    w._set_lingua(QStringLiteral("EN"));
    w._set_lingua(QStringLiteral("IT"));
    QApplication::setActiveWindow(&w);
    const int prima = l.amb.prompt.conta("apri_file");
    QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
    // A leftover binding from an earlier build would make Ctrl+O ambiguous in Qt, or open the
    // dialog twice; either way the count would not rise by exactly one.
    EXPECT_EQ(l.amb.prompt.conta("apri_file"), prima + 1);
}
