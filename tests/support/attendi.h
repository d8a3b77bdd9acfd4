#pragma once
// Waits for a condition, bounded in time, processing events meanwhile.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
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

// Waits, bounded, until a window has done with the job it runs on a worker
// (its in_corso() reads false), or the window has gone.
template <typename Finestra>
bool attendi_fine(Finestra* finestra, int massimo_ms = 10000) {
    QPointer<Finestra> f(finestra);
    return attendi([&] { return !f || !f->in_corso(); }, massimo_ms);
}

}  // namespace zok::test
