#pragma once
// A main window for one test, on a temporary folder with a scripted prompter,
// and the PNG rendering of a window for a look at it.

#include "gui/main_window.h"
#include "utils/log_profili.h"
#include "support/fake_prompter.h"
#include "support/temp_dir.h"

#include <QApplication>
#include <QFont>
#include <QWidget>

namespace zok::test {

struct AmbienteFinestra {
    // The main window scales the application font for small screens; every
    // test starts again from the same font.
    QFont font_iniziale = QApplication::font();
    ~AmbienteFinestra() { QApplication::setFont(font_iniziale); }
    CartellaTemp tmp;
    PrompterFinto prompt;
    BrannocApp app{OpzioniAvvio{false}};
    // Imports accept their records unchanged unless a test installs a review:
    // the real one is a modal window.
    AmbienteFinestra() { app._conferma_campi_fn = {}; }
    // The profiles file in the temporary folder holding `profili`, with
    // `attivo` the active profile; false when the file does not save.
    bool usa_profili(const Profili& profili, const QString& attivo) {
        app.profili_path = tmp.path() + QStringLiteral("/profili.json");
        const bool salvato = salva_profili(app.profili_path, profili);
        app.profilo_attivo = attivo;
        return salvato;
    }
};

// Saves the window's picture into $ZOK_PNG_DIR when it is set.
inline void salva_png(QWidget* w, const char* nome) {
    const QByteArray dir = qgetenv("ZOK_PNG_DIR");
    if (!dir.isEmpty()) w->grab().save(QString::fromUtf8(dir) + u'/' + QLatin1String(nome));
}

}  // namespace zok::test
