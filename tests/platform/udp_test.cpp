// The UDP layer against real sockets: a port without a group is one
// socket's alone (a second bind, ours or another program's with any reuse
// option, is refused either way round, and every datagram reaches the one
// socket); a group's port is shared by every member, each hearing every
// datagram (inside a network namespace); a burst of 1,000 datagrams fits the
// receive buffer and is all received, idle and under load.
#include "net/ricevitore_udp.h"
#include "platform/udp.h"
#include "attendi.h"
#include "rete_isolata.h"

#include <QNetworkDatagram>
#include <QUdpSocket>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace zok;

namespace {

// Another program's socket on the port, with the reuse options it chooses.
struct AltroSocket {
    int fd = -1;
    bool legato = false;
    AltroSocket(quint16 porta, bool reuseaddr, bool reuseport, const char* indirizzo = "0.0.0.0") {
        fd = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
        const int uno = 1;
        if (reuseaddr) ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &uno, sizeof uno);
        if (reuseport) ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &uno, sizeof uno);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(porta);
        ::inet_pton(AF_INET, indirizzo, &a.sin_addr);
        legato = ::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
    }
    ~AltroSocket() { ::close(fd); }
};

std::shared_ptr<SocketUdp> apri(qint64 porta, bool accanto = false, std::optional<QHostAddress> gruppo = {},
                                QString* errore = nullptr) {
    OpzioniSocketUdp o;
    o.porta = porta;
    o.accanto_al_gruppo = accanto;
    o.gruppo = std::move(gruppo);
    QString e;
    auto s = apri_socket_udp(o, &e);
    if (errore) *errore = e;
    return s;
}

// Counts what reaches each receiver of a set.
struct Contatori {
    std::vector<std::unique_ptr<std::atomic<int>>> n;
    std::vector<std::unique_ptr<RicevitoreUdp>> ricevitori;  // stopped before the counts go
    void aggiungi(std::shared_ptr<SocketUdp> s) {
        n.push_back(std::make_unique<std::atomic<int>>(0));
        ricevitori.push_back(std::make_unique<RicevitoreUdp>());
        std::atomic<int>* c = n.back().get();
        ricevitori.back()->avvia(std::move(s), [c](const DatagrammaUdp&) { ++*c; });
    }
};

}  // namespace

TEST(SocketUdp, PortaSenzaGruppoNonSiDivide) {
    QString errore;
    auto nostro = apri(0);
    ASSERT_TRUE(nostro);
    const quint16 porta = nostro->porta_locale();
    ASSERT_NE(porta, 0);
    struct Caso {
        const char* nome;
        bool reuseaddr, reuseport;
        const char* indirizzo;
    } altri[] = {
        {"plain", false, false, "0.0.0.0"},
        {"SO_REUSEADDR", true, false, "0.0.0.0"},
        {"SO_REUSEPORT", false, true, "0.0.0.0"},
        {"both", true, true, "0.0.0.0"},
        {"SO_REUSEADDR on 127.0.0.1", true, false, "127.0.0.1"},
        {"both on 127.0.0.1", true, true, "127.0.0.1"},
    };
    // A later socket is refused, whatever it sets.
    for (const Caso& c : altri) EXPECT_FALSE(AltroSocket(porta, c.reuseaddr, c.reuseport, c.indirizzo).legato) << c.nome;
    QUdpSocket qt;
    EXPECT_FALSE(qt.bind(QHostAddress::AnyIPv4, porta, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint));
    EXPECT_FALSE(apri(porta, false, {}, &errore));
    EXPECT_FALSE(errore.isEmpty());
    EXPECT_FALSE(apri(porta, true));  // beside a group: this program has none on the port
    EXPECT_FALSE(gruppo_sulla_porta(porta));

    // Every datagram reaches the one socket.
    Contatori c;
    c.aggiungi(nostro);
    QUdpSocket mittente;
    for (int i = 0; i < 20; ++i) mittente.writeDatagram(QByteArray("x"), QHostAddress::LocalHost, porta);
    EXPECT_TRUE(test::attendi([&] { return *c.n[0] == 20; })) << *c.n[0];

    // Closed, the port is free again at once.
    c.ricevitori[0]->ferma();
    nostro.reset();
    EXPECT_TRUE(apri(porta));
}

TEST(SocketUdp, PortaGiaPresaDaUnAltroProgramma) {
    struct Caso {
        const char* nome;
        bool reuseaddr, reuseport;
    } altri[] = {{"plain", false, false}, {"SO_REUSEADDR", true, false}, {"SO_REUSEPORT", false, true}, {"both", true, true}};
    for (const Caso& c : altri) {
        QUdpSocket libera;
        ASSERT_TRUE(libera.bind(QHostAddress::AnyIPv4, 0));
        const quint16 porta = libera.localPort();
        libera.close();
        AltroSocket altro(porta, c.reuseaddr, c.reuseport);
        ASSERT_TRUE(altro.legato) << c.nome;
        QString errore;
        EXPECT_FALSE(apri(porta, false, {}, &errore)) << c.nome;
        EXPECT_FALSE(apri(porta, true, {}, &errore)) << c.nome;
        EXPECT_FALSE(errore.isEmpty()) << c.nome;
    }
}

TEST(SocketUdp, BufferDiRicezioneEPersiContati) {
    auto s = apri(0);
    ASSERT_TRUE(s);
    // Linux reports twice what it grants; a privileged program passes rmem_max.
    if (::geteuid() == 0) EXPECT_GE(s->buffer_ricezione(), 1 << 20);
    else GTEST_LOG_(INFO) << "receive buffer granted: " << s->buffer_ricezione();
    ASSERT_TRUE(s->persi().has_value());
    EXPECT_EQ(*s->persi(), 0u);
}

namespace {

// Sends 1,000 datagrams of a decode's size at once, with `carico` busy
// threads beside the receiver; answers (received, dropped).
std::pair<int, quint64> raffica(int carico) {
    auto s = apri(0);
    if (!s) return {-1, 0};
    const quint16 porta = s->porta_locale();
    std::atomic<bool> via{true};
    std::vector<std::thread> occupati;
    for (int i = 0; i < carico; ++i)
        occupati.emplace_back([&via] {
            volatile unsigned x = 0;
            while (via.load(std::memory_order_relaxed)) x = x + 1;
        });
    RicevitoreUdp r;
    std::atomic<int> n{0};
    r.avvia(s, [&n](const DatagrammaUdp&) { ++n; });
    QUdpSocket mittente;
    const QByteArray d(90, 'd');
    for (int i = 0; i < 1000; ++i) mittente.writeDatagram(d, QHostAddress::LocalHost, porta);
    test::attendi([&] { return n.load() + int(s->persi().value_or(0)) >= 1000; }, 5000);
    via = false;
    for (std::thread& t : occupati) t.join();
    const std::pair<int, quint64> esito{n.load(), s->persi().value_or(0)};
    r.ferma();
    return esito;
}

}  // namespace

TEST(SocketUdp, RafficaDiMilleDatagrammiTuttiRicevuti) {
    const int carico = int(std::thread::hardware_concurrency()) * 2;
    for (int c : {0, carico}) {
        const auto [ricevuti, persi] = raffica(c);
        EXPECT_EQ(ricevuti, 1000) << "busy threads " << c << ", dropped " << persi;
        EXPECT_EQ(persi, 0u) << "busy threads " << c;
    }
}

// Inside a network namespace: two programs on one group each hear every
// datagram; the monitor's kind of socket shares the port beside this
// program's group socket and hears the group through it; a socket without a
// group is refused there.
TEST(SocketUdp, GruppoMulticastCondivisoDaTutti) {
    ZOK_IN_RETE_ISOLATA();
    const QHostAddress gruppo("239.255.0.0");
    const quint16 porta = 2237;
    auto membro = apri(porta, false, gruppo);
    ASSERT_TRUE(membro);
    EXPECT_EQ(gruppo_sulla_porta(porta), gruppo);
    QUdpSocket altro;  // another program on the group, as Qt programs share a port
    ASSERT_TRUE(altro.bind(QHostAddress::AnyIPv4, porta, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint));
    ASSERT_TRUE(altro.joinMulticastGroup(gruppo));
    auto accanto = apri(porta, true);
    ASSERT_TRUE(accanto);
    EXPECT_FALSE(apri(porta));  // no group, not beside one: refused

    Contatori c;
    c.aggiungi(membro);
    c.aggiungi(accanto);
    QUdpSocket mittente;
    mittente.bind(QHostAddress::AnyIPv4, 0);
    mittente.setSocketOption(QAbstractSocket::MulticastLoopbackOption, 1);
    for (int i = 0; i < 20; ++i) ASSERT_GT(mittente.writeDatagram(QByteArray("m"), gruppo, porta), 0);
    int altri = 0;
    EXPECT_TRUE(test::attendi([&] {
        while (altro.hasPendingDatagrams()) altro.receiveDatagram(), ++altri;
        return *c.n[0] == 20 && *c.n[1] == 20 && altri == 20;
    })) << *c.n[0] << " " << *c.n[1] << " " << altri;

    // The member leaves: this program no longer holds the group on the port.
    c.ricevitori[0]->ferma();
    membro.reset();
    EXPECT_FALSE(gruppo_sulla_porta(porta));
}
