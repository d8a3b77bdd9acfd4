#include "net/ricevitore_udp.h"

#include <exception>

namespace zok {

struct RicevitoreUdp::Stato {
    std::atomic<bool> continua{true};
};

RicevitoreUdp::~RicevitoreUdp() { ferma(); }

void RicevitoreUdp::avvia(std::shared_ptr<SocketUdp> socket, Gestore gestore) {
    ferma();
    {
        QMutexLocker l(&m_mutex);
        m_errore.clear();
        m_socket = socket;
    }
    m_errore_flag = false;
    m_attivo = true;
    m_stato = std::make_shared<Stato>();
    // The thread keeps its own socket and flag: a later start never shares them.
    m_thread = std::thread([this, stato = m_stato, socket, gestore = std::move(gestore)] {
        DatagrammaUdp d;
        QString errore;
        while (stato->continua.load()) {
            const SocketUdp::Esito e = socket->ricevi(d, &errore);
            if (e == SocketUdp::Esito::TempoScaduto) continue;
            if (e != SocketUdp::Esito::Dati) break;
            try {
                gestore(d);
            } catch (...) {
                // a datagram that cannot be handled is dropped
            }
        }
        if (stato->continua.load()) {
            // Ended by itself: only a receive error does that.
            QMutexLocker l(&m_mutex);
            m_errore = errore.isEmpty() ? QStringLiteral("ricezione interrotta") : errore;
            m_errore_flag = true;
        }
        m_attivo = false;
    });
}

void RicevitoreUdp::ferma() {
    if (m_stato) m_stato->continua = false;
    std::shared_ptr<SocketUdp> s;
    {
        QMutexLocker l(&m_mutex);
        s = std::move(m_socket);
        m_socket.reset();
    }
    if (s) s->chiudi();
    if (m_thread.joinable()) m_thread.join();
    m_stato.reset();
    m_attivo = false;
}

QString RicevitoreUdp::errore() const {
    QMutexLocker l(&m_mutex);
    return m_errore;
}

std::shared_ptr<SocketUdp> RicevitoreUdp::socket() const {
    QMutexLocker l(&m_mutex);
    return m_socket;
}

}  // namespace zok
