#include "platform/udp.h"

#include <QList>
#include <QMutex>
#include <QPair>
#include <atomic>
#include <cstring>

#ifdef Q_OS_WIN
#include <winsock2.h>
#include <ws2tcpip.h>
#include <mstcpip.h>
using socklen_t = int;
#ifndef SIO_UDP_CONNRESET
#define SIO_UDP_CONNRESET _WSAIOW(IOC_VENDOR, 12)
#endif
#else
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#endif

namespace zok {

namespace {

constexpr int MAX_DATAGRAMMA = 8192;

// The groups this program's sockets have joined, by port.
QMutex g_gruppi_mutex;
QList<QPair<quint16, QHostAddress>> g_gruppi;

void registra_gruppo(quint16 porta, const QHostAddress& gruppo) {
    QMutexLocker l(&g_gruppi_mutex);
    g_gruppi.append({porta, gruppo});
}

void togli_gruppo(quint16 porta, const QHostAddress& gruppo) {
    QMutexLocker l(&g_gruppi_mutex);
    g_gruppi.removeOne({porta, gruppo});
}

#ifdef Q_OS_WIN
using Fd = SOCKET;
const Fd FD_NULLO = INVALID_SOCKET;
QString errore_sistema() { return QStringLiteral("WSA error %1").arg(WSAGetLastError()); }
bool tempo_scaduto() { return WSAGetLastError() == WSAETIMEDOUT || WSAGetLastError() == WSAEWOULDBLOCK; }
// A Reply sent to a WSJT-X that has closed comes back as an ICMP "port
// unreachable", which Windows reports at the next receive; a datagram larger
// than the buffer is cut and reported too. Neither ends the listening.
bool errore_innocuo() {
    const int e = WSAGetLastError();
    return e == WSAECONNRESET || e == WSAENETRESET || e == WSAEMSGSIZE;
}
void chiudi_fd(Fd fd) { closesocket(fd); }
void sveglia(Fd fd) { shutdown(fd, SD_BOTH); closesocket(fd); }
struct AvvioWinsock {
    AvvioWinsock() {
        WSADATA w;
        WSAStartup(MAKEWORD(2, 2), &w);
    }
};
#else
using Fd = int;
const Fd FD_NULLO = -1;
QString errore_sistema() { return QString::fromLocal8Bit(std::strerror(errno)); }
bool tempo_scaduto() { return errno == EAGAIN || errno == EWOULDBLOCK; }
bool errore_innocuo() { return errno == EINTR; }
void chiudi_fd(Fd fd) { ::close(fd); }
// shutdown() wakes a thread waiting in recvfrom (UDP sockets included); the
// descriptor itself is closed by the destructor, so it is never reused while
// the receive thread may still hold it.
void sveglia(Fd fd) { ::shutdown(fd, SHUT_RDWR); }
#endif

bool imposta(Fd fd, int livello, int opzione, int valore) {
    return ::setsockopt(fd, livello, opzione, reinterpret_cast<const char*>(&valore), sizeof valore) == 0;
}

int leggi_opzione(Fd fd, int livello, int opzione) {
    int v = 0;
    socklen_t len = sizeof v;
    if (::getsockopt(fd, livello, opzione, reinterpret_cast<char*>(&v), &len) != 0) return 0;
    return v;
}

class SocketUdpSistema final : public SocketUdp {
public:
    SocketUdpSistema(Fd fd, std::optional<QHostAddress> gruppo) : m_fd(fd), m_gruppo(std::move(gruppo)) {
        m_porta = porta_da_fd();
        if (m_gruppo) registra_gruppo(m_porta, *m_gruppo);
    }
    ~SocketUdpSistema() override {
        lascia_gruppo();
#ifdef Q_OS_WIN
        if (!m_chiuso.load()) chiudi_fd(m_fd);
#else
        chiudi_fd(m_fd);
#endif
    }

    Esito ricevi(DatagrammaUdp& d, QString* errore) override { return leggi(d, errore, false); }
    Esito ricevi_subito(DatagrammaUdp& d, QString* errore) override { return leggi(d, errore, true); }

    bool invia(const QByteArray& dati, const QHostAddress& host, quint16 porta, QString* errore) override {
        bool ok = false;
        const quint32 ip = host.toIPv4Address(&ok);
        if (!ok) {
            if (errore) *errore = QStringLiteral("indirizzo non IPv4: %1").arg(host.toString());
            return false;
        }
        if (m_chiuso.load()) {
            if (errore) *errore = QStringLiteral("socket chiuso");
            return false;
        }
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(porta);
        a.sin_addr.s_addr = htonl(ip);
        const auto n =
            ::sendto(m_fd, dati.constData(), int(dati.size()), 0, reinterpret_cast<const sockaddr*>(&a), sizeof a);
        if (n < 0 || qsizetype(n) != dati.size()) {
            if (errore) *errore = errore_sistema();
            return false;
        }
        return true;
    }

    void chiudi() override {
        if (m_chiuso.exchange(true)) return;
        lascia_gruppo();
        sveglia(m_fd);
    }

    quint16 porta_locale() const override { return m_porta; }

    std::optional<quint64> persi() const override {
#ifdef SO_RXQ_OVFL
        return m_persi.load();
#else
        return std::nullopt;
#endif
    }

    int buffer_ricezione() const override { return m_chiuso.load() ? 0 : leggi_opzione(m_fd, SOL_SOCKET, SO_RCVBUF); }

private:
    quint16 porta_da_fd() const {
        sockaddr_in a{};
        socklen_t len = sizeof a;
        if (::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) return 0;
        return ntohs(a.sin_port);
    }

    void lascia_gruppo() {
        if (m_gruppo && !m_gruppo_lasciato.exchange(true)) togli_gruppo(m_porta, *m_gruppo);
    }

    Esito leggi(DatagrammaUdp& d, QString* errore, bool subito) {
        if (m_chiuso.load()) return Esito::Chiuso;
        char buf[MAX_DATAGRAMMA];
        sockaddr_in da{};
#ifdef Q_OS_WIN
        if (subito) {
            u_long attesa = 0;
            if (ioctlsocket(m_fd, FIONREAD, &attesa) != 0 || attesa == 0) return Esito::TempoScaduto;
        }
        socklen_t len = sizeof da;
        const auto n = ::recvfrom(m_fd, buf, int(sizeof buf), 0, reinterpret_cast<sockaddr*>(&da), &len);
#else
        iovec iov{buf, sizeof buf};
        alignas(cmsghdr) char controllo[CMSG_SPACE(sizeof(quint32)) + 16];
        msghdr m{};
        m.msg_name = &da;
        m.msg_namelen = sizeof da;
        m.msg_iov = &iov;
        m.msg_iovlen = 1;
        m.msg_control = controllo;
        m.msg_controllen = sizeof controllo;
        const auto n = ::recvmsg(m_fd, &m, subito ? MSG_DONTWAIT : 0);
#endif
        if (m_chiuso.load()) return Esito::Chiuso;
        if (n < 0) {
            if (tempo_scaduto() || errore_innocuo()) return Esito::TempoScaduto;
            if (errore) *errore = errore_sistema();
            return Esito::Errore;
        }
#ifdef SO_RXQ_OVFL
        for (cmsghdr* c = CMSG_FIRSTHDR(&m); c; c = CMSG_NXTHDR(&m, c))
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SO_RXQ_OVFL) {
                quint32 v = 0;
                std::memcpy(&v, CMSG_DATA(c), sizeof v);
                m_persi = v;
            }
#endif
        d.dati = QByteArray(buf, qsizetype(n));
        d.host = QHostAddress(ntohl(da.sin_addr.s_addr));
        d.porta = ntohs(da.sin_port);
        return Esito::Dati;
    }

    Fd m_fd;
    std::optional<QHostAddress> m_gruppo;
    quint16 m_porta = 0;
    std::atomic<bool> m_chiuso{false};
    std::atomic<bool> m_gruppo_lasciato{false};
    std::atomic<quint64> m_persi{0};
};

// The port shared with other sockets that ask the same (a group's members).
bool condividi_porta(Fd fd) {
    if (!imposta(fd, SOL_SOCKET, SO_REUSEADDR, 1)) return false;
#ifdef SO_REUSEPORT
    (void)imposta(fd, SOL_SOCKET, SO_REUSEPORT, 1);  // not offered everywhere: a refusal is ignored
#endif
    return true;
}

// The port kept to this socket alone.
bool porta_esclusiva(Fd fd) {
#ifdef Q_OS_WIN
    return imposta(fd, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, 1);
#else
    // Neither reuse option: a later bind on the port fails, whatever it sets.
    (void)fd;
    return true;
#endif
}

void chiedi_buffer(Fd fd, int byte) {
    if (byte <= 0) return;
    (void)imposta(fd, SOL_SOCKET, SO_RCVBUF, byte);
#ifdef SO_RCVBUFFORCE
    // Linux grants at most net.core.rmem_max; a privileged program may pass it.
    if (leggi_opzione(fd, SOL_SOCKET, SO_RCVBUF) < byte) (void)imposta(fd, SOL_SOCKET, SO_RCVBUFFORCE, byte);
#endif
}

std::shared_ptr<SocketUdp> apri_sistema(const OpzioniSocketUdp& o, QString* errore) {
#ifdef Q_OS_WIN
    static AvvioWinsock avvio;
#endif
    auto fallisci = [&](Fd fd, const QString& testo) -> std::shared_ptr<SocketUdp> {
        if (errore) *errore = testo;
        if (fd != FD_NULLO) chiudi_fd(fd);
        return nullptr;
    };
    if (o.porta < 0 || o.porta > 65535)
        return fallisci(FD_NULLO, QStringLiteral("fuori intervallo (0-65535)"));
    std::optional<quint32> gruppo;
    if (o.gruppo) {
        bool ok = false;
        gruppo = o.gruppo->toIPv4Address(&ok);
        if (!ok) return fallisci(FD_NULLO, QStringLiteral("gruppo non IPv4: %1").arg(o.gruppo->toString()));
    }
    const Fd fd = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (fd == FD_NULLO) return fallisci(FD_NULLO, errore_sistema());
    const bool condiviso = gruppo || (o.accanto_al_gruppo && o.porta != 0 && gruppo_sulla_porta(quint16(o.porta)));
    if (!(condiviso ? condividi_porta(fd) : porta_esclusiva(fd))) return fallisci(fd, errore_sistema());
    chiedi_buffer(fd, o.buffer_ricezione);
#ifdef SO_RXQ_OVFL
    (void)imposta(fd, SOL_SOCKET, SO_RXQ_OVFL, 1);
#endif
#ifdef Q_OS_WIN
    {
        BOOL no = FALSE;
        DWORD n = 0;
        (void)WSAIoctl(fd, SIO_UDP_CONNRESET, &no, sizeof no, nullptr, 0, &n, nullptr, nullptr);
    }
#endif
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(quint16(o.porta));
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) return fallisci(fd, errore_sistema());
    if (gruppo) {
        ip_mreq m{};
        m.imr_multiaddr.s_addr = htonl(*gruppo);
        m.imr_interface.s_addr = htonl(INADDR_ANY);
        if (::setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, reinterpret_cast<const char*>(&m), sizeof m) != 0)
            return fallisci(fd, errore_sistema());
    }
#ifdef Q_OS_WIN
    const DWORD t = DWORD(o.tempo_ricezione_ms);
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&t), sizeof t) != 0)
        return fallisci(fd, errore_sistema());
#else
    timeval t{};
    t.tv_sec = o.tempo_ricezione_ms / 1000;
    t.tv_usec = (o.tempo_ricezione_ms % 1000) * 1000;
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t) != 0) return fallisci(fd, errore_sistema());
#endif
    return std::make_shared<SocketUdpSistema>(fd, gruppo ? o.gruppo : std::nullopt);
}

QMutex g_mutex;
FabbricaSocketUdp g_fabbrica;

}  // namespace

std::shared_ptr<SocketUdp> apri_socket_udp(const OpzioniSocketUdp& opzioni, QString* errore) {
    FabbricaSocketUdp f;
    {
        QMutexLocker l(&g_mutex);
        f = g_fabbrica;
    }
    return f ? f(opzioni, errore) : apri_sistema(opzioni, errore);
}

std::shared_ptr<SocketUdp> apri_socket_udp_sistema(const OpzioniSocketUdp& opzioni, QString* errore) {
    return apri_sistema(opzioni, errore);
}

void imposta_fabbrica_socket_udp(FabbricaSocketUdp f) {
    QMutexLocker l(&g_mutex);
    g_fabbrica = std::move(f);
}

std::optional<QHostAddress> gruppo_sulla_porta(quint16 porta) {
    QMutexLocker l(&g_gruppi_mutex);
    for (const auto& [p, g] : g_gruppi)
        if (p == porta) return g;
    return std::nullopt;
}

}  // namespace zok
