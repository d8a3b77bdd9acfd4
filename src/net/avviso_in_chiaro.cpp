#include "net/avviso_in_chiaro.h"

#include "config.h"
#include "net/http_get.h"
#include "platform/prompts.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace zok {

void installa_avviso_http_in_chiaro() {
    imposta_avviso_http_in_chiaro([](const QString& indirizzo) {
        const auto mostra = [indirizzo] {
            prompter().avviso(nullptr, T("http_in_chiaro_titolo"), T("http_in_chiaro", {{"indirizzo", indirizzo}}));
        };
        QCoreApplication* app = QCoreApplication::instance();
        if (!app || QThread::currentThread() == app->thread())
            mostra();
        else
            QMetaObject::invokeMethod(app, mostra, Qt::BlockingQueuedConnection);
    });
}

}  // namespace zok
