#pragma once
// The windows ask the rig on its worker threads (radio/servizio_rig.h): these
// wait, bounded in time, until everything asked has been answered and the
// answers handed to the windows. Only the answers are let in: no timer fires
// while waiting, so a test keeps its own pace.

#include "radio/servizio_rig.h"

#include <QCoreApplication>
#include <QDir>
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

// Threads of this process (Linux), to show that none is left behind.
inline int fili_del_processo() { return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()); }
// True when the process is back to at most `prima` threads within `massimo_ms`
// (a thread that was joined leaves the system's list a moment later).
inline bool fili_tornati(int prima, int massimo_ms = 2000) {
    QElapsedTimer t;
    t.start();
    while (fili_del_processo() > prima) {
        if (t.elapsed() > massimo_ms) return false;
        QThread::msleep(2);
    }
    return true;
}

// Ends the rig's workers of `app` now (as its close does), for a test whose
// fake platform layers go before the window.
inline void ferma_rig(QObject& app) { delete &ServizioRig::di(app); }

}  // namespace zok::test
