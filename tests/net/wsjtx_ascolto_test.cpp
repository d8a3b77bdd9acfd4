// The live listener's work without its window: port and address rules,
// receiving over loopback UDP (multicast inside a network namespace), a
// receive error, and the step that adds a row to the log once.
#include "net/wsjtx.h"
#include "net/wsjtx_ascolto.h"
#include "utils/qso_da_fuori.h"
#include "attendi.h"
#include "guardie.h"
#include "messaggi_qt.h"
#include "qso_util.h"
#include "rete_isolata.h"
#include "wsjtx_datagrammi.h"

#include <QCoreApplication>
#include <QUdpSocket>
#include <gtest/gtest.h>

using namespace zok;
using namespace zok::wsjtx;
using zok::test::CampiLogged;

TEST(WsjtxAscolto, PortaEIndirizzo) {
    struct CasoPorta {
        const char* testo;
        std::optional<qint64> porta;
    } porte[] = {{"2237", 2237}, {" 2238 ", 2238}, {"", std::nullopt}, {"abc", std::nullopt},
                 {"22 37", std::nullopt}, {"2237.0", std::nullopt}, {"70000", 70000}, {"-1", -1}};
    for (const CasoPorta& c : porte) EXPECT_EQ(porta_da_testo(c.testo), c.porta) << c.testo;
    struct CasoIndirizzo {
        const char* testo;
        bool gruppo;
    } indirizzi[] = {{"", false},           {"127.0.0.1", false},  {"239.255.0.0", true}, {" 224.0.0.1 ", true},
                     {"240.0.0.1", false},  {"223.255.0.1", false}, {"multicast", false},  {"239", true}};
    for (const CasoIndirizzo& c : indirizzi)
        EXPECT_EQ(gruppo_da_indirizzo(c.testo).has_value(), c.gruppo) << c.testo;
    EXPECT_EQ(gruppo_da_indirizzo("239.255.0.0")->toString(), QStringLiteral("239.255.0.0"));
}

TEST(WsjtxAscolto, RiceveSoloQsoLoggedInteriInUnicast) {
    AscoltoWsjtx a;
    QString errore;
    ASSERT_TRUE(a.avvia(0, std::nullopt, &errore)) << errore.toStdString();
    const quint16 porta = a.porta_locale();
    ASSERT_NE(porta, 0);
    QUdpSocket s;
    ASSERT_TRUE(s.bind(QHostAddress::LocalHost, 0));
    CampiLogged c;
    const QByteArray logged = zok::test::logged_completo(c).bytes();
    s.writeDatagram(zok::test::decode_completo({}).bytes(), QHostAddress::LocalHost, porta);
    s.writeDatagram(logged.left(40), QHostAddress::LocalHost, porta);
    s.writeDatagram(QByteArray("garbage"), QHostAddress::LocalHost, porta);
    s.writeDatagram(logged, QHostAddress::LocalHost, porta);
    c.call = "f4abc";
    s.writeDatagram(zok::test::logged_completo(c).bytes(), QHostAddress::LocalHost, porta);
    std::deque<QsoPtr> ricevuti;
    ASSERT_TRUE(test::attendi([&] {
        for (QsoPtr& q : a.prendi()) ricevuti.push_back(std::move(q));
        return ricevuti.size() >= 2;
    }));
    EXPECT_EQ(ricevuti[0]->get(u"call"), QStringLiteral("IK1ABC"));
    EXPECT_EQ(ricevuti[0]->get(u"time_off"), QStringLiteral("123556"));
    EXPECT_EQ(ricevuti[1]->get(u"call"), QStringLiteral("F4ABC"));
    // Stop and start again on the same port: one thread, still receiving.
    a.ferma();
    EXPECT_FALSE(a.in_ascolto());
    ASSERT_TRUE(a.avvia(porta, std::nullopt, &errore)) << errore.toStdString();
    s.writeDatagram(logged, QHostAddress::LocalHost, porta);
    ASSERT_TRUE(test::attendi([&] { return !a.prendi().empty(); }));
    a.ferma();
}

TEST(WsjtxAscolto, PortaImpossibileFallisceAllApertura) {
    test::MessaggiQt m;
    AscoltoWsjtx a;
    QString errore;
    EXPECT_FALSE(a.avvia(70000, std::nullopt, &errore));
    EXPECT_FALSE(errore.isEmpty());
    EXPECT_FALSE(a.in_ascolto());
    // ... and says so on standard error too.
    EXPECT_EQ(m.visti, QStringList({QStringLiteral("WSJT-X listener failed: ") + errore}));
}

namespace {

class SocketGuasto : public SocketUdp {
public:
    Esito ricevi(DatagrammaUdp&, QString* e) override {
        if (e) *e = QStringLiteral("connessione rifiutata");
        return Esito::Errore;
    }
    bool invia(const QByteArray&, const QHostAddress&, quint16, QString*) override { return false; }
    void chiudi() override {}
    quint16 porta_locale() const override { return 1; }
};

}  // namespace

TEST(WsjtxAscolto, ErroreDiRicezioneFermaIlThreadEVieneDetto) {
    const test::FabbricaUdpInstallata fabbrica([](const OpzioniSocketUdp&, QString*) { return std::make_shared<SocketGuasto>(); });
    test::MessaggiQt m;
    AscoltoWsjtx a;
    QString errore;
    ASSERT_TRUE(a.avvia(2237, std::nullopt, &errore));
    EXPECT_TRUE(test::attendi([&] { return !a.in_ascolto(); }));
    EXPECT_TRUE(a.terminato_per_errore());
    EXPECT_EQ(a.errore(), QStringLiteral("connessione rifiutata"));
    EXPECT_EQ(m.visti, QStringList({QStringLiteral("UDP receiver failed: connessione rifiutata")}));
}

TEST(WsjtxAscolto, UnaRigaEntraNelLogUnaVolta) {
    QsoList log = {nuovo_qso({{"call", "A1A"}, {"qso_date", "20240101"}, {"time_on", "0900"}}),
                   nuovo_qso({{"call", "B2B"}, {"qso_date", "20240101"}, {"time_on", "1000"}})};
    QsoList filtrati = {log[0]};
    bool modificato = false;
    RigaRicevuta riga{decodifica_listener(zok::test::logged_completo({}).bytes())};
    ASSERT_TRUE(riga.qso);
    const auto aggiungi = [&](const QsoPtr& q) { return aggiungi_qso_da_fuori(log, filtrati, modificato, q); };
    EXPECT_TRUE(aggiungi_riga_al_log(riga, aggiungi));
    EXPECT_FALSE(aggiungi_riga_al_log(riga, aggiungi));  // again by selection
    EXPECT_EQ(test::chiamate(log), QStringList({"A1A", "B2B", "IK1ABC"}));
    EXPECT_TRUE(modificato);
    EXPECT_EQ(filtrati, log);
    EXPECT_FALSE(log[2]->contiene(u"qso_date_off"));
    EXPECT_FALSE(log[2]->contiene(u"time_off"));
    EXPECT_TRUE(riga.qso->contiene(u"time_off"));  // the row keeps them
    EXPECT_NE(log[2].get(), riga.qso.get());
}

// Four-character start times sort as hours and minutes, beside six-character ones.
TEST(WsjtxAscolto, OrdineConOreDiQuattroESeiCifre) {
    struct Caso {
        QStringList ore;   // the log, in this order
        QString nuova;
        QStringList atteso;  // calls after the add: existing ones are named by their time
    } casi[] = {
        {{"0900", "1000"}, "093000", {"0900", "NEW", "1000"}},
        {{"0900", "093000", "1000"}, "0930", {"0900", "093000", "NEW", "1000"}},
        {{"0012", "0013"}, "0930", {"0012", "0013", "NEW"}},
        {{"235959"}, "0000", {"NEW", "235959"}},
        {{"1000", "0900"}, "0930", {"0900", "NEW", "1000"}},  // an unsorted log is sorted whole
        {{"0900", " 1000 "}, "0959", {"0900", "NEW", " 1000 "}},
    };
    for (const Caso& c : casi) {
        QsoList log;
        for (const QString& o : c.ore) log << nuovo_qso({{"call", o}, {"qso_date", "20240101"}, {"time_on", o}});
        QsoList filtrati;
        bool mod = false;
        aggiungi_qso_da_fuori(log, filtrati, mod, nuovo_qso({{"call", "NEW"}, {"qso_date", "20240101"}, {"time_on", c.nuova}}));
        EXPECT_EQ(test::chiamate(log), c.atteso) << c.nuova.toStdString();
    }
    // Dates first; a missing date sorts first.
    QsoList log = {nuovo_qso({{"call", "X"}, {"qso_date", "20240102"}, {"time_on", "0000"}})};
    QsoList f;
    bool mod = false;
    aggiungi_qso_da_fuori(log, f, mod, nuovo_qso({{"call", "Y"}, {"qso_date", "20240101"}, {"time_on", "2359"}}));
    aggiungi_qso_da_fuori(log, f, mod, nuovo_qso({{"call", "Z"}}));
    EXPECT_EQ(test::chiamate(log), QStringList({"Z", "Y", "X"}));
}

TEST(WsjtxAscolto, ArricchimentoPrimaDiAggiungereEFallimentoIgnorato) {
    QsoList log, f;
    bool mod = false;
    imposta_arricchisci_country([](const QsoList& l) {
        for (const QsoPtr& q : l)
            if (q->get(u"country").isEmpty()) q->set(u"country", QStringLiteral("Italy"));
        return int(l.size());
    });
    aggiungi_qso_da_fuori(log, f, mod, nuovo_qso({{"call", "IK1ABC"}}));
    aggiungi_qso_da_fuori(log, f, mod, nuovo_qso({{"call", "DL1XYZ"}, {"country", "Germany"}}));
    imposta_arricchisci_country([](const QsoList&) -> int { throw std::runtime_error("cty"); });
    aggiungi_qso_da_fuori(log, f, mod, nuovo_qso({{"call", "F4ABC"}}));
    imposta_arricchisci_country({});
    ASSERT_EQ(log.size(), 3);
    EXPECT_EQ(log[0]->get(u"country"), QStringLiteral("Italy"));
    EXPECT_EQ(log[1]->get(u"country"), QStringLiteral("Germany"));
    EXPECT_EQ(log[2]->get(u"country"), QString());
}

// Multicast only inside a network namespace of its own: the test runs itself
// there, with loopback up and the multicast range routed through it.
TEST(WsjtxAscolto, GruppoMulticastInUnNamespace) {
    ZOK_IN_RETE_ISOLATA();
    AscoltoWsjtx a;
    QString errore;
    const QHostAddress gruppo("239.255.0.0");
    ASSERT_TRUE(a.avvia(2237, gruppo, &errore)) << errore.toStdString();
    QUdpSocket s;
    ASSERT_TRUE(s.bind(QHostAddress::AnyIPv4, 0));
    s.setSocketOption(QAbstractSocket::MulticastLoopbackOption, 1);
    ASSERT_GT(s.writeDatagram(zok::test::logged_completo({}).bytes(), gruppo, 2237), 0);
    std::deque<QsoPtr> r;
    ASSERT_TRUE(test::attendi([&] { return !(r = a.prendi()).empty(); }));
    EXPECT_EQ(r[0]->get(u"call"), QStringLiteral("IK1ABC"));
}
