#pragma once
// An event-loop latency probe for the window tests. While alive it keeps a
// short heartbeat timer on the thread that made it (the UI thread) and
// measures the longest gap between two heartbeats, and so the longest time
// the thread went without handling an event: a blocked UI thread shows up
// as one long gap. The gap still open when it is read counts too.
//
//     test::SondaLatenza sonda;
//     ... open the windows, let the event loop run (attendi, qWait) ...
//     EXPECT_LE(sonda.peggiore_ms(), test::BUCO_MASSIMO_MS);
//
// Only time spent in the event loop is meaningful: test code that runs
// between two waits without processing events counts as a gap, so call
// azzera() right before the part that is measured.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <algorithm>

namespace zok::test {

// The longest gap a window test allows the UI thread. A wait on a port or a
// service shows as seconds; a sanitizer build runs the same code several times
// slower, so it allows more without missing such a wait.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr int BUCO_MASSIMO_MS = 250;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr int BUCO_MASSIMO_MS = 250;
#else
inline constexpr int BUCO_MASSIMO_MS = 50;
#endif
#else
inline constexpr int BUCO_MASSIMO_MS = 50;
#endif

class SondaLatenza final : public QObject {
public:
    explicit SondaLatenza(int battito_ms = 2) {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(battito_ms);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { battito(); });
        m_timer.start();
        m_orologio.start();
        m_ultimo = 0;
    }

    // Starts the measure again from now.
    void azzera() {
        m_peggiore = 0;
        m_battiti = 0;
        m_ultimo = m_orologio.elapsed();
    }
    // The longest gap so far, in ms, the one still open included.
    qint64 peggiore_ms() const { return std::max(m_peggiore, m_orologio.elapsed() - m_ultimo); }
    // Heartbeats seen since the start (or the last azzera()): none means the
    // event loop never ran, and the measure says nothing.
    int battiti() const { return m_battiti; }

private:
    void battito() {
        const qint64 ora = m_orologio.elapsed();
        m_peggiore = std::max(m_peggiore, ora - m_ultimo);
        m_ultimo = ora;
        ++m_battiti;
    }

    QTimer m_timer;
    QElapsedTimer m_orologio;
    qint64 m_ultimo = 0;
    qint64 m_peggiore = 0;
    int m_battiti = 0;
};

}  // namespace zok::test
