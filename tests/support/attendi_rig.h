#pragma once
// The windows ask the rig on its worker threads (radio/servizio_rig.h): these
// wait, bounded in time, until everything asked has been answered and the
// answers handed to the windows. Only the answers are let in: no timer fires
// while waiting, so a test keeps its own pace.

#include "radio/servizio_rig.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace zok::test {

inline bool attendi_rig(QObject& app, int massimo_ms = 8000) {
    ServizioRig& s = ServizioRig::di(app);
    QElapsedTimer t;
    t.start();
    for (;;) {
        QCoreApplication::sendPostedEvents();
        if (s.inattivo()) return true;
        if (t.elapsed() > massimo_ms) return false;
        QThread::msleep(1);
    }
}

// Ends the rig's workers of `app` now (as its close does), for a test whose
// fake platform layers go before the window.
inline void ferma_rig(QObject& app) { delete &ServizioRig::di(app); }

}  // namespace zok::test
