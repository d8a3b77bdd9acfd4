// The DX cluster reader against a loopback node started by the test.
#include "net/dxcluster_lettore.h"

#include "config.h"
#include "platform/clock.h"
#include "attendi.h"
#include "fake_cluster_node.h"
#include "guardie.h"
#include "messaggi_qt.h"

#include <QTcpServer>
#include <gtest/gtest.h>

using namespace zok;
using namespace zok::dxcluster;
using zok::test::attendi;
using zok::test::FakeClusterNode;

namespace {

struct Esiti {
    int connessa = 0;
    int finite = 0;
    LettoreCluster::Fine come = LettoreCluster::Fine::Chiusa;
    QString errore;
};

std::unique_ptr<LettoreCluster> avvia(quint16 porta, CodeCluster* code, Esiti* esiti,
                                      QObject* ctx) {
    auto l = std::make_unique<LettoreCluster>("127.0.0.1", porta, "IK1ABC", "SH/DX 10", code);
    QObject::connect(l.get(), &LettoreCluster::connessa, ctx, [esiti](const QString& h) {
        EXPECT_EQ(h, "127.0.0.1");
        ++esiti->connessa;
    });
    QObject::connect(l.get(), &LettoreCluster::finita, ctx,
                     [esiti](LettoreCluster::Fine come, const QString& e) {
                         ++esiti->finite;
                         esiti->come = come;
                         esiti->errore = e;
                     });
    l->avvia();
    return l;
}

// The reader's waits run on the program's clock: a test clock that stands
// still until moved, installed for the test.
struct OrologioDiProva {
    OrologioFisso ora{QDateTime(QDate(2026, 12, 27), QTime(21, 0), Qt::UTC)};
    zok::test::OrologioInstallato guardia{&ora};
};

// Long enough for the reader to look at the clock twice (it does every 200 ms).
void lascia_girare() { attendi([] { return false; }, 450); }

}  // namespace

TEST(DxClusterLettoreRete, LoginRichiestaSpotEComandi) {
    OrologioDiProva orologio;
    FakeClusterNode nodo;
    nodo.imposta_benvenuto("Welcome to the test node\r\nlogin: ");
    CodeCluster code;
    Esiti esiti;
    QObject ctx;
    auto l = avvia(nodo.porta(), &code, &esiti, &ctx);

    ASSERT_TRUE(attendi([&] { return nodo.ricevuto() == "IK1ABC\r\n"; }));
    EXPECT_EQ(esiti.connessa, 1);
    // The last-spots request leaves once more than 1.5 s have passed since the login.
    orologio.ora.avanza_ms(1500);
    lascia_girare();
    EXPECT_EQ(nodo.ricevuto(), "IK1ABC\r\n");
    orologio.ora.avanza_ms(1);
    // Well before 1.5 s of real time: the wait follows the clock.
    ASSERT_TRUE(attendi([&] { return nodo.ricevuto().size() > 8; }, 900));
    EXPECT_EQ(nodo.ricevuto(), "IK1ABC\r\nSH/DX 10\r\n");
    orologio.ora.avanza_ms(60000);
    lascia_girare();
    EXPECT_EQ(nodo.ricevuto(), "IK1ABC\r\nSH/DX 10\r\n");  // once per connection

    // The prompt line, once ended, and real-node line forms.
    nodo.invia(" IK1ABC\r\n"
               "DX de W1AW:     14074.0  K1XYZ   FT8 -12dB   1234Z\r\n"
               "DX de EA4XX-#: 7012.5 JA1ZZZ CW 599 0912Z JN45   \n"
               "  14025.0  VK2AAA   26-Dec-2026 0800Z  CW <OH2XX>\n"
               "WWV de W0MU <18>:   SFI=150, A=5, K=2\r\n"
               "DX de broken line\n");
    size_t annunci = 0;
    ASSERT_TRUE(attendi([&] {
        annunci += code.prendi_annunci().size();
        return code.spot_in_coda() == 3 && annunci == 1;
    }));
    EXPECT_EQ(code.prendi_spot()->dx, "K1XYZ");
    const auto s2 = code.prendi_spot();
    EXPECT_EQ(s2->dx, "JA1ZZZ");
    EXPECT_EQ(s2->commento, "CW 599 0912Z JN45");
    EXPECT_EQ(code.prendi_spot()->spotter, "OH2XX");

    EXPECT_EQ(l->invia(cmd_spot("14074.0", "K1XYZ", "")), QString());
    EXPECT_EQ(l->invia("  sh/wwv  "), QString());
    ASSERT_TRUE(attendi([&] { return nodo.ricevuto().endsWith("sh/wwv  \r\n"); }));
    EXPECT_EQ(nodo.ricevuto(), "IK1ABC\r\nSH/DX 10\r\nDX 14074.0 K1XYZ\r\n  sh/wwv  \r\n");

    l->ferma();
    ASSERT_TRUE(attendi([&] { return esiti.finite == 1; }));
    EXPECT_EQ(esiti.come, LettoreCluster::Fine::Chiusa);
    EXPECT_FALSE(l->in_corso());
    EXPECT_FALSE(l->invia("x").isEmpty());
    ASSERT_TRUE(attendi([&] { return !nodo.connesso(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(esiti.finite, 1);
}

TEST(DxClusterLettoreRete, AnnunciInCoda) {
    FakeClusterNode nodo;
    nodo.imposta_benvenuto("login: ");
    CodeCluster code;
    Esiti esiti;
    QObject ctx;
    auto l = avvia(nodo.porta(), &code, &esiti, &ctx);
    ASSERT_TRUE(attendi([&] { return nodo.ricevuto() == "IK1ABC\r\n"; }));
    nodo.invia("\nWWV de W0MU <18>:   SFI=150\nTo ALL de IK2XYZ:  hello\n");
    std::deque<QString> a;
    ASSERT_TRUE(attendi([&] {
        for (auto& x : code.prendi_annunci()) a.push_back(x);
        return a.size() == 2;
    }));
    EXPECT_EQ(a[0], "WWV de W0MU <18>: SFI=150");
    EXPECT_EQ(a[1], "To ALL de IK2XYZ: hello");
    EXPECT_EQ(code.spot_in_coda(), 0u);
}

// A node without a recognisable prompt gets the own call once more than 3 s
// have passed since the connect, then the request 1.5 s after that.
TEST(DxClusterLettoreRete, LoginDopoTreSecondiSenzaPrompt) {
    OrologioDiProva orologio;
    FakeClusterNode nodo;
    nodo.imposta_benvenuto("Welcome\r\n");
    CodeCluster code;
    Esiti esiti;
    QObject ctx;
    auto l = avvia(nodo.porta(), &code, &esiti, &ctx);
    ASSERT_TRUE(attendi([&] { return esiti.connessa == 1; }));
    orologio.ora.avanza_ms(2000);
    nodo.invia("Cluster node ready\r\n");  // lines without a prompt do not log in
    lascia_girare();
    orologio.ora.avanza_ms(1000);
    lascia_girare();
    EXPECT_TRUE(nodo.ricevuto().isEmpty());
    orologio.ora.avanza_ms(1);
    // Well before 3 s of real time: the wait follows the clock.
    ASSERT_TRUE(attendi([&] { return !nodo.ricevuto().isEmpty(); }, 1500));
    EXPECT_EQ(nodo.ricevuto(), "IK1ABC\r\n");
    orologio.ora.avanza_ms(1501);
    ASSERT_TRUE(attendi([&] { return nodo.ricevuto().size() > 8; }));
    EXPECT_EQ(nodo.ricevuto(), "IK1ABC\r\nSH/DX 10\r\n");
}

TEST(DxClusterLettoreRete, ChiusuraDelNodoERifiuto) {
    {
        FakeClusterNode nodo;
        nodo.imposta_benvenuto("login: ");
        CodeCluster code;
        Esiti esiti;
        QObject ctx;
        auto l = avvia(nodo.porta(), &code, &esiti, &ctx);
        ASSERT_TRUE(attendi([&] { return nodo.ricevuto() == "IK1ABC\r\n"; }));
        nodo.invia("DX de W1AW: 14074.0 K1XYZ FT8 1234Z\n");
        nodo.chiudi_client();
        ASSERT_TRUE(attendi([&] { return esiti.finite == 1; }));
        EXPECT_EQ(esiti.come, LettoreCluster::Fine::Chiusa);
        EXPECT_EQ(code.spot_in_coda(), 1u);  // the last line before the close still counts
    }
    {
        quint16 porta;
        {
            QTcpServer s;
            s.listen(QHostAddress::LocalHost, 0);
            porta = s.serverPort();
        }
        CodeCluster code;
        Esiti esiti;
        QObject ctx;
        auto l = avvia(porta, &code, &esiti, &ctx);
        ASSERT_TRUE(attendi([&] { return esiti.finite == 1; }));
        EXPECT_EQ(esiti.come, LettoreCluster::Fine::Fallita);
        EXPECT_EQ(esiti.errore, T("dxc_err_rifiutata"));
        EXPECT_EQ(esiti.connessa, 0);
    }
}

// A connection that the node drops or refuses leaves a warning to read; one
// the operator ends says nothing.
TEST(DxClusterLettoreRete, UnaConnessioneCadutaLasciaUnAvviso) {
    FakeClusterNode nodo;
    nodo.imposta_benvenuto("login: ");
    {
        zok::test::MessaggiQt m;
        CodeCluster code;
        Esiti esiti;
        QObject ctx;
        auto l = avvia(nodo.porta(), &code, &esiti, &ctx);
        ASSERT_TRUE(attendi([&] { return nodo.ricevuto() == "IK1ABC\r\n"; }));
        l->ferma();
        ASSERT_TRUE(attendi([&] { return esiti.finite == 1; }));
        EXPECT_TRUE(m.visti.isEmpty()) << m.visti.join(u'\n').toStdString();
    }
    {
        zok::test::MessaggiQt m;
        CodeCluster code;
        Esiti esiti;
        QObject ctx;
        auto l = avvia(nodo.porta(), &code, &esiti, &ctx);
        ASSERT_TRUE(attendi([&] { return esiti.connessa == 1; }));
        nodo.chiudi_client();
        ASSERT_TRUE(attendi([&] { return esiti.finite == 1; }));
        ASSERT_EQ(m.visti.size(), 1) << m.visti.join(u'\n').toStdString();
        EXPECT_TRUE(m.visti[0].startsWith(QStringLiteral("cluster connection failed: 127.0.0.1: "))) << m.visti[0].toStdString();
        EXPECT_EQ(m.categorie[0], QStringLiteral("zok.live"));
    }
    {
        quint16 porta;
        {
            QTcpServer s;
            s.listen(QHostAddress::LocalHost, 0);
            porta = s.serverPort();
        }
        zok::test::MessaggiQt m;
        CodeCluster code;
        Esiti esiti;
        QObject ctx;
        auto l = avvia(porta, &code, &esiti, &ctx);
        ASSERT_TRUE(attendi([&] { return esiti.finite == 1; }));
        ASSERT_EQ(m.visti.size(), 1) << m.visti.join(u'\n').toStdString();
        EXPECT_EQ(m.visti[0], QStringLiteral("cluster connection failed: 127.0.0.1: ") + T("dxc_err_rifiutata"));
    }
}

// The reason of a failed connect in the interface's language; an unusual
// failure keeps the system's text.
TEST(DxClusterLettore, MotivoDelFallimentoNellaLingua) {
    struct Caso {
        QAbstractSocket::SocketError errore;
        const char* it;
        const char* en;
    } casi[] = {
        {QAbstractSocket::ConnectionRefusedError, "Connessione rifiutata", "Connection refused"},
        {QAbstractSocket::HostNotFoundError, "Host non trovato: dxc.example.org", "Host not found: dxc.example.org"},
        {QAbstractSocket::SocketTimeoutError, "Tempo di connessione scaduto", "Connection timed out"},
        {QAbstractSocket::NetworkError, "Rete non raggiungibile", "Network unreachable"},
        {QAbstractSocket::SslHandshakeFailedError, "system text", "system text"},
    };
    for (const char* lingua : {"IT", "EN"}) {
        imposta_lingua(lingua);
        for (const Caso& c : casi)
            EXPECT_EQ(testo_errore_connessione(int(c.errore), "dxc.example.org", "system text"),
                      QString::fromUtf8(QByteArrayView(lingua) == "IT" ? c.it : c.en))
                << lingua << " " << int(c.errore);
    }
    imposta_lingua("IT");
}

TEST(DxClusterLettoreRete, DistruttoMentreConnetteNonRiferisce) {
    FakeClusterNode nodo;
    CodeCluster code;
    Esiti esiti;
    QObject ctx;
    {
        auto l = avvia(nodo.porta(), &code, &esiti, &ctx);
    }
    QCoreApplication::processEvents();
    attendi([] { return false; }, 200);
    EXPECT_EQ(esiti.finite, 0);
}

TEST(DxClusterCode, TickerEOrdine) {
    QString t;
    t = accoda_ticker(t, "uno");
    EXPECT_EQ(t, "     •     uno");
    t = accoda_ticker(t, QString(700, u'x'));
    EXPECT_EQ(t.size(), 600);
    CodeCluster c;
    c.metti_spot({"", "A", "", "", "", "", ""});
    c.metti_spot({"", "B", "", "", "", "", ""});
    auto a = c.prendi_spot();
    c.rimetti_in_testa(*a);
    EXPECT_EQ(c.prendi_spot()->dx, "A");
    EXPECT_EQ(c.prendi_spot()->dx, "B");
    EXPECT_FALSE(c.prendi_spot());
}
