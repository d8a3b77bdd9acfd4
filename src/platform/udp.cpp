#include "platform/udp.h"

#include <QMutex>
#include <atomic>
#include <cstring>

#ifdef Q_OS_WIN
#include <winsock2.h>
#include <ws2tcpip.h>
using socklen_t = int;
#else
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#endif

namespace zok {

namespace {

#ifdef Q_OS_WIN
using Fd = SOCKET;
const Fd FD_NULLO = INVALID_SOCKET;
QString errore_sistema() { return QStringLiteral("WSA error %1").arg(WSAGetLastError()); }
bool tempo_scaduto() { return WSAGetLastError() == WSAETIMEDOUT || WSAGetLastError() == WSAEWOULDBLOCK; }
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
void chiudi_fd(Fd fd) { ::close(fd); }
// shutdown() wakes a thread waiting in recvfrom (UDP sockets included); the
// descriptor itself is closed by the destructor, so it is never reused while
// the receive thread may still hold it.
void sveglia(Fd fd) { ::shutdown(fd, SHUT_RDWR); }
#endif

class SocketUdpSistema final : public SocketUdp {
public:
    explicit SocketUdpSistema(Fd fd) : m_fd(fd) {}
    ~SocketUdpSistema() override {
#ifdef Q_OS_WIN
        if (!m_chiuso.load()) chiudi_fd(m_fd);
#else
        chiudi_fd(m_fd);
#endif
    }

    Esito ricevi(DatagrammaUdp& d, QString* errore) override {
        if (m_chiuso.load()) return Esito::Chiuso;
        char buf[8192];
        sockaddr_in da{};
        socklen_t len = sizeof da;
        const auto n = ::recvfrom(m_fd, buf, int(sizeof buf), 0, reinterpret_cast<sockaddr*>(&da), &len);
        if (m_chiuso.load()) return Esito::Chiuso;
        if (n < 0) {
            if (tempo_scaduto()) return Esito::TempoScaduto;
#ifndef Q_OS_WIN
            if (errno == EINTR) return Esito::TempoScaduto;
#endif
            if (errore) *errore = errore_sistema();
            return Esito::Errore;
        }
        d.dati = QByteArray(buf, qsizetype(n));
        d.host = QHostAddress(ntohl(da.sin_addr.s_addr));
        d.porta = ntohs(da.sin_port);
        return Esito::Dati;
    }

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
        if (!m_chiuso.exchange(true)) sveglia(m_fd);
    }

    quint16 porta_locale() const override {
        sockaddr_in a{};
        socklen_t len = sizeof a;
        if (::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) return 0;
        return ntohs(a.sin_port);
    }

private:
    Fd m_fd;
    std::atomic<bool> m_chiuso{false};
};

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
        return fallisci(FD_NULLO, QStringLiteral("porta fuori intervallo (0-65535): %1").arg(o.porta));
    const Fd fd = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (fd == FD_NULLO) return fallisci(FD_NULLO, errore_sistema());
    int uno = 1;
    if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&uno), sizeof uno) != 0)
        return fallisci(fd, errore_sistema());
#ifdef SO_REUSEPORT
    (void)::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, reinterpret_cast<const char*>(&uno), sizeof uno);
#endif
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(quint16(o.porta));
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) return fallisci(fd, errore_sistema());
    if (o.gruppo) {
        bool ok = false;
        const quint32 ip = o.gruppo->toIPv4Address(&ok);
        if (!ok) return fallisci(fd, QStringLiteral("gruppo non IPv4: %1").arg(o.gruppo->toString()));
        ip_mreq m{};
        m.imr_multiaddr.s_addr = htonl(ip);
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
    return std::make_shared<SocketUdpSistema>(fd);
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

}  // namespace zok
