#pragma once
// Collects every Qt message while alive (one at a time). The diagnostics start
// afresh: no failure an earlier test noted is held back as a repeat.
#include "utils/diagnostica.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace zok::test {

struct MessaggiQt {
    static inline QStringList visti;
    static inline QStringList categorie;  // each message's logging category, beside it
    QtMessageHandler prima;
    MessaggiQt() {
        visti.clear();
        categorie.clear();
        dimentica_guasti_visti();
        prima = qInstallMessageHandler([](QtMsgType, const QMessageLogContext& c, const QString& m) {
            visti << m;
            categorie << QString::fromLatin1(c.category ? c.category : "");
        });
    }
    ~MessaggiQt() { qInstallMessageHandler(prima); }
};

}  // namespace zok::test
