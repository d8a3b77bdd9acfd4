// Entry point of the window tests: a widget application on the offscreen platform.
#include "net/http_get.h"
#include "utils/lavori.h"

#include <QApplication>
#include <QStyleFactory>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    ::testing::InitGoogleTest(&argc, argv);
    // No window may wait for the network on the UI thread.
    zok::imposta_sentinella_thread_ui([](const QString& host) {
        ADD_FAILURE() << "HTTP request to " << host.toStdString() << " made on the UI thread";
    });
    const int rc = RUN_ALL_TESTS();
    zok::imposta_sentinella_thread_ui({});
    zok::chiudi_lavori();
    return rc;
}
