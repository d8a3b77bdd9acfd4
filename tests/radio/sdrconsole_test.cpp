// The SDR Console source: reply parsing, the exchange's rules on a fake port
// with a fake clock, and the real thing over pseudo-terminals against a
// scripted peer and Hamlib's TS-2000 emulator (rigctlcom) behind socat.
#include "radio/sdrconsole.h"

#include "cat_peer.h"
#include "coppia_socat.h"
#include "messaggi_qt.h"
#include "temp_dir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <deque>
#include <gtest/gtest.h>

using namespace zok;
using test::PeerCat;

namespace {

template <typename F>
bool attendi_finche(F fatto, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!fatto()) {
        if (t.elapsed() > ms) return false;
        QThread::msleep(10);
    }
    return true;
}

// ---- a fake port on a fake clock ----------------------------------------------

struct StatoFinto {
    qint64 adesso = 0;
    int aperture = 0;
    QStringList nomi_aperti;
    QList<int> baud;
    bool apertura_guasta = false;
    bool svuotamento_guasto = false;
    bool scrittura_bloccata = false;
    QList<QByteArray> scritti;
    QList<int> timeout_scrittura;
    std::deque<std::optional<char>> letture;  // a byte, or silence; empty: silence
    bool lettura_guasta_dopo_coda = false;
    int letture_fatte = 0;
    bool aperta = false;
};

class PortaFinta final : public PortaSeriale {
public:
    explicit PortaFinta(StatoFinto& s) : m(s) {}
    bool apri(const QString& nome, int baud) override {
        ++m.aperture;
        m.nomi_aperti << nome;
        m.baud << baud;
        m.aperta = !m.apertura_guasta;
        return m.aperta;
    }
    void chiudi() override { m.aperta = false; }
    bool aperta() const override { return m.aperta; }
    bool svuota_ingresso() override { return !m.svuotamento_guasto; }
    bool scrivi(const QByteArray& d, int timeout_ms) override {
        m.timeout_scrittura << timeout_ms;
        if (m.scrittura_bloccata) {
            m.adesso += timeout_ms;
            return false;
        }
        m.scritti << d;
        return true;
    }
    Lettura leggi_byte(int timeout_ms, char* byte) override {
        ++m.letture_fatte;
        if (m.letture.empty()) {
            if (m.lettura_guasta_dopo_coda) return Lettura::errore;
            m.adesso += timeout_ms;
            return Lettura::niente;
        }
        const std::optional<char> e = m.letture.front();
        m.letture.pop_front();
        if (!e) {
            m.adesso += timeout_ms;
            return Lettura::niente;
        }
        m.adesso += 1;
        *byte = *e;
        return Lettura::byte;
    }

private:
    StatoFinto& m;
};

struct BancoFinto {
    StatoFinto s;
    bool disponibile = true;
    SDRConsoleControl sdr{QStringLiteral("COM7"), 57600,
                          FabbricaPorte{[this] { return disponibile; },
                                        [this] { return std::unique_ptr<PortaSeriale>(new PortaFinta(s)); }},
                          [this] { return s.adesso; }};
    void arrivano(const QByteArray& b) {
        for (char c : b) s.letture.push_back(c);
    }
};

}  // namespace

// ---- replies ----------------------------------------------------------------------

TEST(SdrConsoleRisposte, Frequenze) {
    struct Caso {
        const char* risposta;
        const char* prefisso;
        HzOpt atteso;
    };
    const std::vector<Caso> casi = {
        {"FA00014074000;", "FA", 14'074'000},
        {"FB00007074000;", "FB", 7'074'000},
        {"FA02400250000;", "FA", 2'400'250'000LL},
        {"FA00000000000;", "FA", 0},
        {"FA7;", "FA", 7},
        {"FA;", "FA", std::nullopt},
        {"FA0001407x000;", "FA", std::nullopt},
        {"FA00014074000", "FA", std::nullopt},
        {"FB00014074000;", "FA", std::nullopt},  // another command's reply
        {"?;", "FA", std::nullopt},
        {"", "FA", std::nullopt},
        {"FA-0014074000;", "FA", std::nullopt},
        {"FA 0014074000;", "FA", std::nullopt},
        {"FA9223372036854775807;", "FA", std::numeric_limits<qint64>::max()},
        {"FA9223372036854775808;", "FA", std::nullopt},  // one past 64 bits
        {"FA000000000000000000000014074000;", "FA", 14'074'000},
        {"FA123456789012345678901234567890;", "FA", std::nullopt},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.risposta);
        EXPECT_EQ(frequenza_da_risposta(QString::fromLatin1(c.risposta), QString::fromLatin1(c.prefisso)), c.atteso);
    }
}

TEST(SdrConsoleRisposte, Modi) {
    const std::vector<std::pair<const char*, ModoOpt>> casi = {
        {"MD1;", QStringLiteral("LSB")}, {"MD2;", QStringLiteral("USB")}, {"MD3;", QStringLiteral("CW")},
        {"MD4;", QStringLiteral("FM")},  {"MD5;", QStringLiteral("AM")},  {"MD6;", QStringLiteral("RTTY")},
        {"MD7;", QStringLiteral("CW")},  {"MD9;", QStringLiteral("RTTY")}, {"MD8;", std::nullopt},
        {"MD0;", std::nullopt},          {"MD22;", std::nullopt},         {"MD;", std::nullopt},
        {"MD2", std::nullopt},           {"FA2;", std::nullopt},          {"?;", std::nullopt},
    };
    for (const auto& [r, atteso] : casi) {
        SCOPED_TRACE(r);
        EXPECT_EQ(modo_da_risposta(QString::fromLatin1(r)), atteso);
    }
}

// ---- the exchange on a fake port ----------------------------------------------------

TEST(SdrConsoleScambio, ImpostazioniDellaPortaEApertura) {
    BancoFinto b;
    EXPECT_EQ(b.sdr.porta(), "COM7");
    EXPECT_FALSE(b.sdr.aperta());  // opened on first use only
    EXPECT_TRUE(b.sdr.disponibile());
    EXPECT_TRUE(b.sdr.connetti(false));
    EXPECT_TRUE(b.sdr.connetti());
    EXPECT_TRUE(b.sdr._assicura());
    EXPECT_EQ(b.s.aperture, 1);
    EXPECT_EQ(b.s.baud, QList<int>{57600});
    SDRConsoleControl predefinita;
    EXPECT_EQ(predefinita.porta(), "COM11");
    EXPECT_EQ(predefinita.baud(), 57600);
    EXPECT_TRUE(predefinita.disponibile());
}

TEST(SdrConsoleScambio, SenzaSupportoSerialeNonApreNulla) {
    BancoFinto b;
    b.disponibile = false;
    EXPECT_FALSE(b.sdr.disponibile());
    EXPECT_FALSE(b.sdr.connetti());
    EXPECT_FALSE(b.sdr.get_freq());
    EXPECT_EQ(b.s.aperture, 0);
}

TEST(SdrConsoleScambio, RispostaInteraFermaAlPuntoEVirgola) {
    BancoFinto b;
    b.arrivano("FA00014074000;FB");
    EXPECT_EQ(b.sdr._invia(QStringLiteral("FA;")), "FA00014074000;");
    EXPECT_EQ(b.s.scritti, QList<QByteArray>{"FA;"});
    EXPECT_EQ(b.s.timeout_scrittura, QList<int>{1000});
    EXPECT_EQ(b.s.letture.size(), 2u);  // what follows the ";" is left unread
}

TEST(SdrConsoleScambio, SilenzioFinisceDopoUnSecondoEConLaPortaAperta) {
    BancoFinto b;
    EXPECT_EQ(b.sdr._invia(QStringLiteral("FA;")), "");
    EXPECT_EQ(b.s.letture_fatte, 5);  // 5 reads of 0.2 s each
    EXPECT_EQ(b.s.adesso, 1000);
    EXPECT_TRUE(b.sdr.aperta());
    b.arrivano("FA00007074000;");
    EXPECT_EQ(b.sdr.get_freq(), 7'074'000);
    EXPECT_EQ(b.s.aperture, 1);
}

TEST(SdrConsoleScambio, RispostaParzialeELenta) {
    BancoFinto b;
    b.arrivano("FA0001");
    EXPECT_EQ(b.sdr._invia(QStringLiteral("FA;")), "FA0001");
    EXPECT_FALSE(b.sdr.get_freq());
    // Silences between pieces are waited out while the second lasts.
    b.s.letture = {'F', std::nullopt, 'A', std::nullopt, std::nullopt, '7', ';'};
    EXPECT_EQ(b.sdr.get_freq(), 7);
    b.s.letture = {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 'F', 'A', '7', ';'};
    EXPECT_EQ(b.sdr._invia(QStringLiteral("FA;")), "");  // too late
}

TEST(SdrConsoleScambio, ByteNonAsciiSostituiti) {
    BancoFinto b;
    b.arrivano("MD\xb2;");
    EXPECT_EQ(b.sdr._invia(QStringLiteral("MD;")), QStringLiteral("MD\uFFFD;"));
}

TEST(SdrConsoleScambio, GuastiChiudonoLaPortaELaRiapronoDopo) {
    struct Caso {
        const char* nome;
        std::function<void(StatoFinto&)> guasto;
        int scritti;
    };
    const std::vector<Caso> casi = {
        {"lettura in errore", [](StatoFinto& s) { s.lettura_guasta_dopo_coda = true; }, 1},
        {"svuotamento fallito", [](StatoFinto& s) { s.svuotamento_guasto = true; }, 0},
        {"scrittura che non si svuota", [](StatoFinto& s) { s.scrittura_bloccata = true; }, 0},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        BancoFinto b;
        b.arrivano("FA00014");
        c.guasto(b.s);
        EXPECT_EQ(b.sdr._invia(QStringLiteral("FA;")), "");
        EXPECT_FALSE(b.sdr.aperta());
        EXPECT_EQ(b.s.scritti.size(), c.scritti);
        EXPECT_LE(b.s.adesso, 1000);
        b.s = StatoFinto{0, b.s.aperture};
        b.arrivano("FA00014074000;");
        EXPECT_EQ(b.sdr.get_freq(), 14'074'000);
        EXPECT_EQ(b.s.aperture, 2);
    }
}

TEST(SdrConsoleScambio, PortaCheNonSiApre) {
    BancoFinto b;
    b.s.apertura_guasta = true;
    EXPECT_FALSE(b.sdr.connetti());
    EXPECT_FALSE(b.sdr.get_freq());
    EXPECT_EQ(b.sdr.get_freq_ab(), std::make_pair(HzOpt{}, HzOpt{}));
    EXPECT_FALSE(b.sdr.set_freq(7'074'000));
    EXPECT_TRUE(b.s.scritti.isEmpty());
    EXPECT_EQ(b.s.aperture, 5);  // every use tries again
}

TEST(SdrConsoleScambio, ImpostaFrequenza) {
    struct Caso {
        qint64 hz;
        bool atteso;
        QByteArray scritto;  // empty: nothing sent
    };
    const std::vector<Caso> casi = {
        {2'400'250'000LL, true, "FA02400250000;"},
        {14'074'000, true, "FA00014074000;"},
        {0, true, "FA00000000000;"},
        {99'999'999'999LL, true, "FA99999999999;"},
        {100'000'000'000LL, false, {}},
        {-1, false, {}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.hz);
        BancoFinto b;
        EXPECT_EQ(b.sdr.set_freq(c.hz), c.atteso);
        EXPECT_EQ(b.s.scritti, c.scritto.isEmpty() ? QList<QByteArray>{} : QList<QByteArray>{c.scritto});
    }
}

TEST(SdrConsoleScambio, CambioPortaEChiusura) {
    BancoFinto b;
    ASSERT_TRUE(b.sdr.connetti());
    b.sdr.imposta_porta(QStringLiteral("COM7"));  // the same name still closes
    EXPECT_FALSE(b.sdr.aperta());
    b.arrivano("FA00014074000;");
    EXPECT_EQ(b.sdr.get_freq(), 14'074'000);
    b.sdr.imposta_porta(QStringLiteral("/dev/ttyUSB1"), 115200);
    b.sdr.connetti();
    b.sdr.imposta_porta(QStringLiteral("/dev/ttyUSB2"), 0);  // speed kept
    b.sdr.connetti();
    EXPECT_EQ(b.s.nomi_aperti, (QStringList{"COM7", "COM7", "/dev/ttyUSB1", "/dev/ttyUSB2"}));
    EXPECT_EQ(b.s.baud, (QList<int>{57600, 57600, 115200, 115200}));
    EXPECT_FALSE(b.sdr.chiudi_omnirig());
    EXPECT_FALSE(b.sdr.aperta());
}

TEST(SdrConsoleScambio, OperazioniSenzaTraffico) {
    BancoFinto b;
    EXPECT_EQ(b.sdr.is_split(), false);
    EXPECT_EQ(b.sdr.nome_radio(), "SDR Console");
    EXPECT_FALSE(b.sdr.set_modo(QStringLiteral("USB")));
    EXPECT_FALSE(b.sdr.toggle_split());
    EXPECT_FALSE(b.sdr.vfo_swap());
    EXPECT_EQ(b.sdr.come_omnirig(), nullptr);
    EXPECT_TRUE(b.s.scritti.isEmpty());
    EXPECT_EQ(b.s.aperture, 0);
}

// ---- a scripted peer on a real pty ---------------------------------------------------

namespace {

struct BancoPty {
    PeerCat peer;
    SDRConsoleControl sdr;
    BancoPty() : sdr(peer.percorso()) {}
};

}  // namespace

TEST(SdrConsolePty, FrequenzeDalPeer) {
    BancoPty b;
    ASSERT_TRUE(b.peer.valido());
    const std::vector<std::pair<QByteArray, HzOpt>> casi = {
        {"FA00014074000;", 14'074'000}, {"FA;", std::nullopt},           {"FA0001407x000;", std::nullopt},
        {"?;", std::nullopt},           {"FB00014074000;", std::nullopt}, {"FA00000000000;", 0},
        {"FA123456789012345678901234567890;", std::nullopt},
    };
    for (const auto& [risposta, atteso] : casi) {
        SCOPED_TRACE(risposta.toStdString());
        b.peer.rispondi("FA;", risposta);
        EXPECT_EQ(b.sdr.get_freq(), atteso);
        EXPECT_TRUE(b.sdr.aperta());
    }
}

TEST(SdrConsolePty, ModiDalPeer) {
    BancoPty b;
    ASSERT_TRUE(b.peer.valido());
    const std::vector<std::pair<QByteArray, ModoOpt>> casi = {
        {"MD2;", QStringLiteral("USB")}, {"MD7;", QStringLiteral("CW")}, {"MD9;", QStringLiteral("RTTY")},
        {"MD8;", std::nullopt},          {"MD0;", std::nullopt},
    };
    for (const auto& [risposta, atteso] : casi) {
        SCOPED_TRACE(risposta.toStdString());
        b.peer.rispondi("MD;", risposta);
        b.peer.azzera_ricevuti();
        EXPECT_EQ(b.sdr.get_modo_ab(), std::make_pair(atteso, atteso));
        EXPECT_EQ(b.peer.ricevuti(), QList<QByteArray>{"MD;"});  // one exchange for both
    }
}

TEST(SdrConsolePty, TrafficoDiUnaLettura) {
    BancoPty b;
    ASSERT_TRUE(b.peer.valido());
    b.peer.rispondi("FA;", "FA00010489550;");
    b.peer.rispondi("FB;", "FB02400250000;");
    b.peer.rispondi("MD;", "MD2;");
    EXPECT_EQ(b.sdr.get_freq_ab(), std::make_pair(HzOpt(10'489'550), HzOpt(2'400'250'000LL)));
    EXPECT_EQ(b.sdr.get_modo(), "USB");
    EXPECT_EQ(b.sdr.is_split(), false);
    EXPECT_EQ(b.sdr.nome_radio(), "SDR Console");
    EXPECT_EQ(b.peer.ricevuti(), (QList<QByteArray>{"FA;", "FB;", "MD;"}));
}

TEST(SdrConsolePty, RispostaAPezziETardiva) {
    BancoPty b;
    ASSERT_TRUE(b.peer.valido());
    b.peer.rispondi("FA;", PeerCat::Risposta{{0, "FA000"}, {80, "1407"}, {80, "4000;"}});
    EXPECT_EQ(b.sdr.get_freq(), 14'074'000);
    b.peer.rispondi("FA;", PeerCat::Risposta{{500, "FA00007074000;"}});
    EXPECT_EQ(b.sdr.get_freq(), 7'074'000);
}

TEST(SdrConsolePty, PeerMutoNonChiudeLaPorta) {
    BancoPty b;
    ASSERT_TRUE(b.peer.valido());
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(b.sdr._invia(QStringLiteral("FA;")), "");
    EXPECT_LT(t.elapsed(), 3000);  // bounded by the 1 s window
    EXPECT_TRUE(b.sdr.aperta());
    b.peer.rispondi("FA;", "FA00003573000;");
    EXPECT_EQ(b.sdr.get_freq(), 3'573'000);
}

TEST(SdrConsolePty, PortaInesistenteOGiaInUso) {
    SDRConsoleControl manca(QStringLiteral("/nonexistent/ttyZOK0"));
    EXPECT_TRUE(manca.disponibile());
    EXPECT_FALSE(manca.get_freq());
    EXPECT_FALSE(manca.aperta());
    EXPECT_FALSE(manca.get_freq());  // every use tries again, quietly

    BancoPty b;
    ASSERT_TRUE(b.peer.valido());
    b.peer.rispondi("FA;", "FA00014074000;");
    EXPECT_EQ(b.sdr.get_freq(), 14'074'000);
    SDRConsoleControl seconda(b.peer.percorso());  // held by the first
    EXPECT_FALSE(seconda.connetti());
    EXPECT_FALSE(seconda.get_freq());
    b.sdr.imposta_porta(b.peer.percorso());  // released
    EXPECT_EQ(seconda.get_freq(), 14'074'000);
}

TEST(SdrConsolePty, ByteInAttesaPrimaDelComandoScartati) {
    BancoPty b;
    ASSERT_TRUE(b.peer.valido());
    // The reply to FB carries stale bytes behind it; they must not answer FA.
    b.peer.rispondi("FB;", "FB00007000000;FA00099999999;");
    b.peer.rispondi("FA;", PeerCat::Risposta{{50, "FA00014074000;"}});
    EXPECT_EQ(b.sdr._invia(QStringLiteral("FB;")), "FB00007000000;");
    EXPECT_EQ(b.sdr.get_freq(), 14'074'000);
}

// ---- socat pairs: port loss, and Hamlib's emulator ------------------------------------

using test::CoppiaSocat;

TEST(SdrConsoleSocat, PortaPersaERitrovata) {
    if (!CoppiaSocat::presente()) GTEST_SKIP() << "socat is not installed";
    test::CartellaTemp t;
    CoppiaSocat socat(t.path());
    ASSERT_TRUE(socat.avvia());
    SDRConsoleControl sdr(socat.app);
    {
        PeerCat peer(socat.radio);
        ASSERT_TRUE(peer.valido());
        peer.rispondi("FA;", "FA00014074000;");
        EXPECT_EQ(sdr.get_freq(), 14'074'000);
        EXPECT_TRUE(sdr.aperta());
        socat.ferma();  // the virtual port goes away
        EXPECT_FALSE(sdr.get_freq());
        EXPECT_FALSE(sdr.aperta());
        EXPECT_FALSE(sdr.get_freq());  // tries to reopen: nothing there yet
        EXPECT_FALSE(sdr.aperta());
    }
    ASSERT_TRUE(socat.avvia());
    PeerCat peer(socat.radio);
    ASSERT_TRUE(peer.valido());
    peer.rispondi("FA;", "FA00007074000;");
    EXPECT_EQ(sdr.get_freq(), 7'074'000);
    EXPECT_TRUE(sdr.aperta());
}

TEST(SdrConsoleSocat, EmulatoreTs2000DiHamlib) {
    if (!CoppiaSocat::presente()) GTEST_SKIP() << "socat is not installed";
    const QString rigctlcom = QStandardPaths::findExecutable(QStringLiteral("rigctlcom"));
    if (rigctlcom.isEmpty()) GTEST_SKIP() << "rigctlcom is not installed (libhamlib-utils)";
    test::CartellaTemp t;
    CoppiaSocat socat(t.path());
    ASSERT_TRUE(socat.avvia());
    QProcess emulatore;
    emulatore.setStandardOutputFile(QProcess::nullDevice());
    emulatore.setStandardErrorFile(QProcess::nullDevice());
    // Model 1 is Hamlib's dummy rig; it starts on 145 MHz. Never ask it "MD;":
    // Debian 12's rigctlcom crashes on that query.
    emulatore.start(rigctlcom, {QStringLiteral("-m"), QStringLiteral("1"), QStringLiteral("-R"), socat.radio,
                                QStringLiteral("-S"), QStringLiteral("57600")});
    ASSERT_TRUE(emulatore.waitForStarted(5000));
    SDRConsoleControl sdr(socat.app);
    HzOpt prima;
    EXPECT_TRUE(attendi_finche([&] { return (prima = sdr.get_freq()).has_value(); }, 8000));
    EXPECT_EQ(prima, 145'000'000);
    const auto [a, b] = sdr.get_freq_ab();
    EXPECT_EQ(a, 145'000'000);
    EXPECT_TRUE(b.has_value());
    EXPECT_TRUE(sdr.set_freq(14'074'000));
    EXPECT_EQ(sdr.get_freq(), 14'074'000);
    EXPECT_TRUE(sdr.set_freq(2'400'250'000LL));
    EXPECT_EQ(sdr.get_freq(), 2'400'250'000LL);
    emulatore.kill();
    emulatore.waitForFinished(3000);
}

// ---- diagnostics ------------------------------------------------------------------

// A rig bar that goes quiet leaves the reason on standard error: once a
// minute, not once a poll.
TEST(SdrConsoleDiagnostica, UnaLetturaMutaLasciaUnAvvisoAlMinuto) {
    test::MessaggiQt m;
    BancoFinto b;
    for (int i = 0; i < 20; ++i) EXPECT_FALSE(b.sdr.get_freq_ab().first);
    ASSERT_EQ(m.visti.size(), 2) << m.visti.join(u'\n').toStdString();
    EXPECT_EQ(m.visti[0], QStringLiteral("SDR Console reading failed: no answer to FA;"));
    EXPECT_EQ(m.visti[1], QStringLiteral("SDR Console reading failed: no answer to FB;"));
    EXPECT_EQ(m.categorie, QStringList({"zok.rig", "zok.rig"}));
}

TEST(SdrConsoleDiagnostica, UnaPortaCheNonSiApreDiceIlPerche) {
    test::MessaggiQt m;
    SDRConsoleControl manca(QStringLiteral("/nonexistent/ttyZOK0"));
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(manca.get_freq());
    ASSERT_EQ(m.visti.size(), 2) << m.visti.join(u'\n').toStdString();
    EXPECT_TRUE(m.visti[0].startsWith(QStringLiteral("opening the serial port failed: /nonexistent/ttyZOK0: ")))
        << m.visti[0].toStdString();
    EXPECT_EQ(m.visti[1], QStringLiteral("SDR Console reading failed: could not send FA;"));
}
