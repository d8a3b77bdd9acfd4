#include "net/ricevitore_udp.h"
#include "utils/diagnostica.h"

#include <exception>

namespace zok {

namespace {
// At most this many datagrams are taken off the socket before they are decoded.
constexpr size_t MAX_LOTTO = 4096;
}  // namespace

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
    m_ricevuti = 0;
    m_attivo = true;
    m_stato = std::make_shared<Stato>();
    // The thread keeps its own socket and flag: a later start never shares them.
    m_thread = std::thread([this, stato = m_stato, socket, gestore = std::move(gestore)] {
        std::vector<DatagrammaUdp> lotto(1);
        QString errore;
        while (stato->continua.load()) {
            const SocketUdp::Esito e = socket->ricevi(lotto[0], &errore);
            if (e == SocketUdp::Esito::TempoScaduto) continue;
            if (e != SocketUdp::Esito::Dati) break;
            // Whatever else is waiting leaves the buffer before any decoding.
            size_t n = 1;
            for (; n < MAX_LOTTO; ++n) {
                if (lotto.size() <= n) lotto.emplace_back();
                if (socket->ricevi_subito(lotto[n], &errore) != SocketUdp::Esito::Dati) break;
            }
            errore.clear();
            m_ricevuti += n;
            for (size_t i = 0; i < n; ++i) {
                try {
                    gestore(lotto[i]);
                } catch (...) {
                    nota_eccezione(zok_live(), "handling of a received datagram");
                    // a datagram that cannot be handled is dropped
                }
            }
        }
        if (stato->continua.load()) {
            // Ended by itself: only a receive error does that.
            QMutexLocker l(&m_mutex);
            m_errore = errore.isEmpty() ? QStringLiteral("ricezione interrotta") : errore;
            m_errore_flag = true;
            nota_guasto(zok_live(), "UDP receiver", m_errore);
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

std::optional<quint64> RicevitoreUdp::persi() const {
    const std::shared_ptr<SocketUdp> s = socket();
    return s ? s->persi() : std::nullopt;
}

std::shared_ptr<SocketUdp> RicevitoreUdp::socket() const {
    QMutexLocker l(&m_mutex);
    return m_socket;
}

}  // namespace zok
