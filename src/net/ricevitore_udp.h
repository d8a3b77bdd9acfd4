#pragma once
// One receive thread on one UDP socket, and the first-in first-out queue
// that hands what it decodes to the UI thread.
//
// The thread only receives and calls the handler (which decodes and queues);
// it never touches a window or the log. At each wake-up it empties the
// socket first and decodes after, so a burst leaves the system's buffer as
// fast as it came. It ends when stopped (the socket is closed, which wakes
// the wait) or on a receive error, which it keeps for the UI thread to show.

#include "platform/udp.h"

#include <QMutex>
#include <QString>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>
#include <thread>

namespace zok {

template <typename T>
class CodaSicura {
public:
    void metti(T v) {
        QMutexLocker l(&m_mutex);
        m_coda.push_back(std::move(v));
    }
    void metti_tutti(std::deque<T>& v) {
        if (v.empty()) return;
        QMutexLocker l(&m_mutex);
        for (T& x : v) m_coda.push_back(std::move(x));
        v.clear();
    }
    // Takes up to `massimo` items from the front (all when negative).
    std::deque<T> prendi(qsizetype massimo = -1) {
        QMutexLocker l(&m_mutex);
        std::deque<T> out;
        while (!m_coda.empty() && (massimo < 0 || qsizetype(out.size()) < massimo)) {
            out.push_back(std::move(m_coda.front()));
            m_coda.pop_front();
        }
        return out;
    }
    bool vuota() const {
        QMutexLocker l(&m_mutex);
        return m_coda.empty();
    }
    qsizetype size() const {
        QMutexLocker l(&m_mutex);
        return qsizetype(m_coda.size());
    }

private:
    mutable QMutex m_mutex;
    std::deque<T> m_coda;
};

class RicevitoreUdp {
public:
    using Gestore = std::function<void(const DatagrammaUdp&)>;
    RicevitoreUdp() = default;
    ~RicevitoreUdp();
    RicevitoreUdp(const RicevitoreUdp&) = delete;
    RicevitoreUdp& operator=(const RicevitoreUdp&) = delete;

    // Starts the thread on an open socket (a running one is stopped first).
    void avvia(std::shared_ptr<SocketUdp> socket, Gestore gestore);
    // Clears the go-on flag, closes the socket and waits for the thread.
    void ferma();

    // True from avvia until ferma or the thread's end.
    bool in_ascolto() const { return m_attivo.load(); }
    // The receive error that ended the thread, if any.
    QString errore() const;
    bool terminato_per_errore() const { return m_errore_flag.load(); }
    // The socket in use (for sending on it), or none.
    std::shared_ptr<SocketUdp> socket() const;
    // Datagrams received so far and, where the system tells, dropped by it
    // for want of buffer space (for the benchmarks; no window shows them).
    quint64 ricevuti() const { return m_ricevuti.load(); }
    std::optional<quint64> persi() const;

private:
    struct Stato;
    std::shared_ptr<Stato> m_stato;
    std::thread m_thread;
    std::atomic<bool> m_attivo{false};
    std::atomic<bool> m_errore_flag{false};
    std::atomic<quint64> m_ricevuti{0};
    mutable QMutex m_mutex;
    QString m_errore;
    std::shared_ptr<SocketUdp> m_socket;
};

}  // namespace zok
