#pragma once
// One receive thread on one UDP socket, and the first-in first-out queue
// that hands what it decodes to the UI thread.
//
// The thread only receives and calls the handler (which decodes and queues);
// it never touches a window or the log. It ends when stopped (the socket is
// closed, which wakes the wait) or on a receive error, which it keeps for the
// UI thread to show.

#include "platform/udp.h"

#include <QMutex>
#include <QString>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <thread>

namespace zok {

template <typename T>
class CodaSicura {
public:
    void metti(T v) {
        QMutexLocker l(&m_mutex);
        m_coda.push_back(std::move(v));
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

private:
    struct Stato;
    std::shared_ptr<Stato> m_stato;
    std::thread m_thread;
    std::atomic<bool> m_attivo{false};
    std::atomic<bool> m_errore_flag{false};
    mutable QMutex m_mutex;
    QString m_errore;
    std::shared_ptr<SocketUdp> m_socket;
};

}  // namespace zok
