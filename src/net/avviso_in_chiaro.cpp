#include "net/avviso_in_chiaro.h"

#include "config.h"
#include "net/http_get.h"
#include "platform/prompts.h"
#include "utils/lavori.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace zok {

void installa_avviso_http_in_chiaro() {
    imposta_avviso_http_in_chiaro([](const QString& indirizzo) {
        const auto mostra = [indirizzo] {
            prompter().avviso(nullptr, T("http_in_chiaro_titolo"), T("http_in_chiaro", {{"indirizzo", indirizzo}}));
        };
        QCoreApplication* app = QCoreApplication::instance();
        if (!app || QThread::currentThread() == app->thread()) {
            mostra();
            return;
        }
        // A worker waits for the box to close, but not past its job's end: a
        // job cancelled meanwhile (its window closed, the program closing)
        // goes on at once and its request sees the cancel.
        auto chiuso = std::make_shared<std::atomic<bool>>(false);
        QMetaObject::invokeMethod(app, [mostra, chiuso] {
            mostra();
            *chiuso = true;
        }, Qt::QueuedConnection);
        while (!*chiuso && !lavoro_annullato()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    });
}

}  // namespace zok
