#pragma once
// A blocking IPv4 UDP socket for a receive thread: a port of its own (or
// shared with the other members of a multicast group), a receive buffer that
// holds a busy band's burst, a receive time-out, and send-to from another
// thread through the same socket. Closing it wakes a receive that is waiting.
//
// Sharing a unicast port splits one sender's traffic between the sockets
// bound there (each datagram reaches one of them), so a socket that joins no
// group keeps its port to itself: a second bind on it, in this program or
// another, is refused, and it is refused in turn where another socket holds
// the port. Linux: neither SO_REUSEADDR nor SO_REUSEPORT (either one lets a
// later socket that sets it share the port). Windows: SO_EXCLUSIVEADDRUSE
// (without it a later socket with SO_REUSEADDR, or one bound to a specific
// address such as 127.0.0.1, takes the traffic). A socket that joins a group
// sets SO_REUSEADDR (and SO_REUSEPORT where offered), so that every program
// on the group hears every datagram.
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
    // A datagram that is already waiting, without waiting (TempoScaduto when
    // there is none).
    virtual Esito ricevi_subito(DatagrammaUdp& d, QString* errore) {
        (void)d;
        (void)errore;
        return Esito::TempoScaduto;
    }
    // Sends one datagram; false with the system's error text.
    virtual bool invia(const QByteArray& dati, const QHostAddress& host, quint16 porta, QString* errore) = 0;
    // Wakes a waiting receive, which then answers Chiuso; safe from any thread.
    virtual void chiudi() = 0;
    // The port it is bound to.
    virtual quint16 porta_locale() const = 0;
    // Datagrams the system dropped because the receive buffer was full, where
    // the system tells (Linux); no value elsewhere.
    virtual std::optional<quint64> persi() const { return std::nullopt; }
    // The receive buffer the system granted, in bytes (0 when unknown).
    virtual int buffer_ricezione() const { return 0; }
};

struct OpzioniSocketUdp {
    qint64 porta = 0;  // checked here: outside 0..65535 fails
    // Join this IPv4 group on the default interface; the port is shared with
    // the group's other members.
    std::optional<QHostAddress> gruppo;
    // A socket that joins no group shares the port only when this is set and
    // this program holds a group socket on that port: it then hears that
    // group's traffic without joining it (gruppo_sulla_porta tells).
    bool accanto_al_gruppo = false;
    int tempo_ricezione_ms = 1000;
    // What is asked of the system: a full period of a busy band (some hundred
    // decodes at about 1 kB each in the kernel's accounting), with room.
    int buffer_ricezione = 1 << 20;
};

using FabbricaSocketUdp = std::function<std::shared_ptr<SocketUdp>(const OpzioniSocketUdp&, QString* errore)>;

// Opens a socket bound to every interface on the port; no value with the
// system's error text on failure.
std::shared_ptr<SocketUdp> apri_socket_udp(const OpzioniSocketUdp& opzioni, QString* errore);
// The system's own socket, whatever factory is installed.
std::shared_ptr<SocketUdp> apri_socket_udp_sistema(const OpzioniSocketUdp& opzioni, QString* errore);
// Replaces the factory (an empty function restores the system's sockets).
void imposta_fabbrica_socket_udp(FabbricaSocketUdp f);

// The group joined by a socket of this program that is open on the port, if
// any (the first of several).
std::optional<QHostAddress> gruppo_sulla_porta(quint16 porta);

}  // namespace zok
