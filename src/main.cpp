// ADIF ZOK: starts the main window and runs the event loop until it closes.
#include "config.h"
#include "gui/main_window.h"
#include "net/avviso_in_chiaro.h"
#include "net/lookup_servizi.h"
#include "net/tqsl.h"
#include "platform/prompts_qt.h"
#include "platform/shell_qt.h"
#include "utils/lavori.h"

#include <QApplication>
#include <QStyleFactory>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ADIF ZOK"));
    QApplication::setApplicationVersion(zok::VERSIONE);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    zok::imposta_lingua(QStringLiteral("IT"));

    zok::PrompterQt prompter;
    zok::imposta_prompter(&prompter);
    zok::ShellQt shell;
    zok::imposta_shell(&shell);
    zok::installa_client_lookup();
    zok::installa_avviso_http_in_chiaro();
    // The input file of a LoTW upload whose program was killed mid-run.
    zok::rimuovi_file_tqsl_rimasti();

    zok::BrannocApp finestra;
    finestra.show();
    const int rc = app.exec();
    // Ends what still runs on a worker (a tqsl run, a stalled download).
    zok::chiudi_lavori();
    zok::imposta_prompter(nullptr);
    zok::imposta_shell(nullptr);
    return rc;
}
