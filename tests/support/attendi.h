#pragma once
// Waits for a condition, bounded in time, processing events meanwhile.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <functional>

namespace zok::test {

inline bool attendi(const std::function<bool()>& condizione, int massimo_ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!condizione()) {
        if (t.elapsed() > massimo_ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

}  // namespace zok::test
