#pragma once
// A blocking IPv4 UDP socket for a receive thread: address reuse (and port
// reuse where offered), an optional multicast group, a receive time-out, and
// send-to from another thread through the same socket. Closing it wakes a
// receive that is waiting.
//
// The factory can be replaced by tests (a socket whose receive fails).

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace zok {

struct DatagrammaUdp {
    QByteArray dati;
    QHostAddress host;
    quint16 porta = 0;
};

class SocketUdp {
public:
    enum class Esito { Dati, TempoScaduto, Chiuso, Errore };
    virtual ~SocketUdp() = default;
    // Waits for one datagram (at most 8192 bytes) up to the receive time-out.
    virtual Esito ricevi(DatagrammaUdp& d, QString* errore) = 0;
    // Sends one datagram; false with the system's error text.
    virtual bool invia(const QByteArray& dati, const QHostAddress& host, quint16 porta, QString* errore) = 0;
    // Wakes a waiting receive, which then answers Chiuso; safe from any thread.
    virtual void chiudi() = 0;
    // The port it is bound to.
    virtual quint16 porta_locale() const = 0;
};

struct OpzioniSocketUdp {
    qint64 porta = 0;  // checked here: outside 0..65535 fails
    std::optional<QHostAddress> gruppo;  // join this IPv4 group on the default interface
    int tempo_ricezione_ms = 1000;
};

using FabbricaSocketUdp = std::function<std::shared_ptr<SocketUdp>(const OpzioniSocketUdp&, QString* errore)>;

// Opens a socket bound to every interface on the port; no value with the
// system's error text on failure.
std::shared_ptr<SocketUdp> apri_socket_udp(const OpzioniSocketUdp& opzioni, QString* errore);
// The system's own socket, whatever factory is installed.
std::shared_ptr<SocketUdp> apri_socket_udp_sistema(const OpzioniSocketUdp& opzioni, QString* errore);
// Replaces the factory (an empty function restores the system's sockets).
void imposta_fabbrica_socket_udp(FabbricaSocketUdp f);

}  // namespace zok
