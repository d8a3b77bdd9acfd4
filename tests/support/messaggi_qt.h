#pragma once
// Collects every Qt message while alive (one at a time).
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace zok::test {

struct MessaggiQt {
    static inline QStringList visti;
    QtMessageHandler prima;
    MessaggiQt() {
        visti.clear();
        prima = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) { visti << m; });
    }
    ~MessaggiQt() { qInstallMessageHandler(prima); }
};

}  // namespace zok::test
