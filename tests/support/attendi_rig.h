#pragma once
// The windows ask the rig on its worker threads (radio/servizio_rig.h): these
// wait, bounded in time, until everything asked has been answered and the
// answers handed to the windows. Only the answers are let in: no timer fires
// while waiting, so a test keeps its own pace.

#include "radio/servizio_rig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QThread>

namespace zok::test {

inline bool attendi_rig(ServizioRig& s, int massimo_ms = 8000) {
    QElapsedTimer t;
    t.start();
    for (;;) {
        QCoreApplication::sendPostedEvents();
        if (s.inattivo()) return true;
        if (t.elapsed() > massimo_ms) return false;
        QThread::msleep(1);
    }
}

inline bool attendi_rig(QObject& app, int massimo_ms = 8000) { return attendi_rig(ServizioRig::di(app), massimo_ms); }

// The rig's worker threads still running in this process (Linux: by the
// thread name the workers take).
inline int fili_rig() {
    int n = 0;
    const QString base = QStringLiteral("/proc/self/task");
    for (const QString& t : QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(base + u'/' + t + QStringLiteral("/comm"));
        if (f.open(QIODevice::ReadOnly) && f.readAll().trimmed() == "zok-rig") ++n;
    }
    return n;
}
// True when `n` rig workers run within `massimo_ms` (a thread takes its name
// as it starts, and leaves the system's list a moment after it was joined).
inline bool fili_rig_diventano(int n, int massimo_ms = 2000) {
    QElapsedTimer t;
    t.start();
    while (fili_rig() != n) {
        if (t.elapsed() > massimo_ms) return false;
        QThread::msleep(2);
    }
    return true;
}
inline bool nessun_filo_rig(int massimo_ms = 2000) { return fili_rig_diventano(0, massimo_ms); }

// Ends the rig's workers of `app` now (as its close does), for a test whose
// fake platform layers go before the window.
inline void ferma_rig(QObject& app) { delete &ServizioRig::di(app); }

}  // namespace zok::test
