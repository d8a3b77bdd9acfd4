#pragma once
// A main window for one test, on a temporary folder with a scripted prompter,
// and the PNG rendering of a window for a look at it.

#include "gui/main_window.h"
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
};

// Saves the window's picture into $ZOK_PNG_DIR when it is set.
inline void salva_png(QWidget* w, const char* nome) {
    const QByteArray dir = qgetenv("ZOK_PNG_DIR");
    if (!dir.isEmpty()) w->grab().save(QString::fromUtf8(dir) + u'/' + QLatin1String(nome));
}

}  // namespace zok::test
