// The rig's worker threads: every rig call off the asking thread and in
// order, readings shared within a second, at most one reading of a silent
// rig waiting, the source's own thread for its port, and workers that end
// when their source is left or the service stops, leaving no thread behind.
#include "radio/servizio_rig.h"

#include "platform/pianificatore.h"
#include "radio/sdrconsole.h"

#include "attendi.h"
#include "attendi_rig.h"
#include "cat_peer.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QSemaphore>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace zok;
using test::attendi_rig;

namespace {

// A rig that may be called from any thread: it keeps its calls (with the
// thread of each), and its frequency read can be held until released.
class RigDaFilo final : public RigControl {
public:
    struct Chiamata {
        QString nome;
        QThread* filo;
    };
    qint64 a = 14'074'000;
    bool trattieni = false;  // get_freq_ab waits for libera()

    bool disponibile() const override { return true; }
    bool connetti(bool) override { return passo("connetti"), true; }
    bool _assicura() override { return passo("_assicura"), true; }
    HzOpt get_freq() override { return passo("get_freq"), HzOpt(leggi_a()); }
    std::pair<HzOpt, HzOpt> get_freq_ab() override {
        passo("get_freq_ab");
        {
            QMutexLocker l(&m);
            while (trattieni && !m_liberi) cv.wait(&m);
            if (m_liberi > 0) --m_liberi;
        }
        return {leggi_a(), std::nullopt};
    }
    ModoOpt get_modo() override { return passo("get_modo"), ModoOpt(QStringLiteral("USB")); }
    std::pair<ModoOpt, ModoOpt> get_modo_ab() override {
        passo("get_modo_ab");
        return {QStringLiteral("USB"), QStringLiteral("LSB")};
    }
    std::optional<bool> is_split() override { return passo("is_split"), std::optional<bool>(false); }
    std::optional<QString> nome_radio() override { return passo("nome_radio"), std::optional<QString>(QStringLiteral("IC-7300")); }
    bool set_freq(qint64 hz) override {
        passo("set_freq");
        QMutexLocker l(&m);
        a = hz;
        return true;
    }
    bool set_modo(const QString&, bool) override { return passo("set_modo"), true; }
    std::optional<bool> toggle_split() override { return passo("toggle_split"), std::optional<bool>(true); }
    bool vfo_swap() override { return passo("vfo_swap"), true; }
    bool chiudi_omnirig(bool) override { return passo("chiudi_omnirig"), false; }
    void inizio_lavoro() override { passo("inizio_lavoro"); }
    void fine_lavoro() override {
        passo("fine_lavoro");
        QThread::msleep(ritardo_fine_ms);
        passo("fine_lavoro_finita");
    }
    int ritardo_fine_ms = 0;

    // Lets `n` held reads go.
    void libera(int n = 1) {
        QMutexLocker l(&m);
        m_liberi += n;
        cv.wakeAll();
    }
    void imposta_a(qint64 v) {
        QMutexLocker l(&m);
        a = v;
    }
    QList<Chiamata> chiamate() const {
        QMutexLocker l(&m);
        return m_chiamate;
    }
    QStringList nomi() const {
        QStringList n;
        for (const Chiamata& c : chiamate()) n << c.nome;
        return n;
    }
    int conta(const char* n) const { return int(nomi().count(QString::fromLatin1(n))); }
    // Waits until `n` calls of that name were made.
    bool attendi_chiamate(const char* n, int quante, int ms = 5000) {
        QElapsedTimer t;
        t.start();
        while (conta(n) < quante) {
            if (t.elapsed() > ms) return false;
            QThread::msleep(1);
        }
        return true;
    }

private:
    void passo(const char* n) {
        QMutexLocker l(&m);
        m_chiamate.push_back({QString::fromLatin1(n), QThread::currentThread()});
    }
    qint64 leggi_a() {
        QMutexLocker l(&m);
        return a;
    }
    mutable QMutex m;
    QWaitCondition cv;
    int m_liberi = 0;
    QList<Chiamata> m_chiamate;
};

}  // namespace

TEST(ServizioRig, OgniChiamataSulSuoFiloInOrdineERispostaSulFiloCheChiede) {
    ServizioRig s;
    auto rig = std::make_shared<RigDaFilo>();
    QStringList esiti;
    QList<QThread*> fili_risposta;
    LettoreRig lettore;
    lettore.chiedi(s, rig, false, [&](const LetturaRig& l) {
        esiti << QStringLiteral("lettura %1").arg(*l.a);
        fili_risposta << QThread::currentThread();
    });
    s.comanda<bool>(
        rig, [](RigControl& r) { return r.set_freq(7'074'000); }, nullptr,
        [&](const EsitoRig<bool>& e) {
            esiti << QStringLiteral("set_freq %1").arg(e.valore);
            fili_risposta << QThread::currentThread();
        });
    LettoreRig dopo;  // after the command: a reading of its own, after it
    dopo.chiedi(s, rig, false, [&](const LetturaRig& l) { esiti << QStringLiteral("lettura %1").arg(*l.a); });
    s.comanda<int>(rig, [](RigControl&) -> int { throw std::runtime_error("porta sparita"); }, nullptr,
                   [&](const EsitoRig<int>& e) { esiti << QStringLiteral("errore: ") + e.errore; });
    EXPECT_TRUE(esiti.isEmpty());  // nothing is answered while the asker waits
    ASSERT_TRUE(attendi_rig(s));
    EXPECT_EQ(esiti, (QStringList{"lettura 14074000", "set_freq 1", "lettura 7074000", "errore: porta sparita"}));
    for (QThread* f : fili_risposta) EXPECT_EQ(f, QThread::currentThread());
    // The source's calls all on one thread of its own.
    const QList<RigDaFilo::Chiamata> c = rig->chiamate();
    ASSERT_FALSE(c.isEmpty());
    EXPECT_EQ(c.front().nome, QStringLiteral("inizio_lavoro"));
    for (const auto& x : c) {
        EXPECT_NE(x.filo, QThread::currentThread()) << x.nome.toStdString();
        EXPECT_EQ(x.filo, c.front().filo) << x.nome.toStdString();
    }
}

TEST(ServizioRig, LetturaCondivisaNelSecondoENuovaPerChiLHaGiaVista) {
    PianificatoreManuale p;  // the clock of the readings' age
    ServizioRig s;
    auto rig = std::make_shared<RigDaFilo>();
    LettoreRig barra, display, scheda;
    int viste = 0;
    const auto conta = [&](const LetturaRig&) { ++viste; };
    barra.chiedi(s, rig, false, conta);
    ASSERT_TRUE(attendi_rig(s));
    p.avanza(300);
    display.chiedi(s, rig, false, conta);  // handed the bar's reading at once
    EXPECT_EQ(viste, 2);
    p.avanza(300);
    scheda.chiedi(s, rig, false, conta);
    EXPECT_EQ(viste, 3);
    EXPECT_EQ(rig->conta("get_freq_ab"), 1);
    // The bar has seen that one: its next poll reads the rig again.
    p.avanza(400);
    barra.chiedi(s, rig, false, conta);
    ASSERT_TRUE(attendi_rig(s));
    EXPECT_EQ(rig->conta("get_freq_ab"), 2);
    // A reading a second old is not handed on.
    p.avanza(1000);
    display.chiedi(s, rig, false, conta);
    ASSERT_TRUE(attendi_rig(s));
    EXPECT_EQ(rig->conta("get_freq_ab"), 3);
    // A reader that wants the rig's name is not handed one without it.
    p.avanza(100);
    scheda.chiedi(s, rig, true, [&](const LetturaRig& l) { EXPECT_EQ(l.nome.value_or(""), "IC-7300"); });
    ASSERT_TRUE(attendi_rig(s));
    EXPECT_EQ(rig->conta("get_freq_ab"), 4);
    EXPECT_EQ(rig->conta("nome_radio"), 1);
    EXPECT_EQ(s.letture_fatte(), 4u);
}

TEST(ServizioRig, UnaRadioMutaHaAlPiuUnaLetturaInAttesa) {
    ServizioRig s;
    auto rig = std::make_shared<RigDaFilo>();
    rig->trattieni = true;
    LettoreRig barra, display, scheda;
    int viste = 0;
    const auto conta = [&](const LetturaRig&) { ++viste; };
    barra.chiedi(s, rig, false, conta);
    ASSERT_TRUE(rig->attendi_chiamate("get_freq_ab", 1));
    // Polls that come while the rig is silent join the reading under way.
    for (int i = 0; i < 5; ++i) {
        display.chiedi(s, rig, false, conta);
        scheda.chiedi(s, rig, false, conta);
    }
    // A command queued meanwhile, then a poll: that one reads after the command.
    s.comanda<bool>(rig, [](RigControl& r) { return r.vfo_swap(); });
    barra.chiedi(s, rig, false, conta);
    scheda.chiedi(s, rig, true, conta);  // joins the queued one, with the name
    EXPECT_FALSE(s.inattivo());
    rig->libera(2);
    ASSERT_TRUE(attendi_rig(s));
    EXPECT_EQ(rig->nomi(), (QStringList{"inizio_lavoro", "get_freq_ab", "get_modo_ab", "is_split", "vfo_swap",
                                        "get_freq_ab", "get_modo_ab", "nome_radio", "is_split"}));
    EXPECT_EQ(viste, 3);  // the display on the first; the bar and the card, which moved on, on the second
}

TEST(ServizioRig, UnaRichiestaAbbandonataNonArrivaENonSiLegge) {
    ServizioRig s;
    auto rig = std::make_shared<RigDaFilo>();
    rig->trattieni = true;
    LettoreRig primo, secondo;
    primo.chiedi(s, rig, false, [](const LetturaRig&) {});
    ASSERT_TRUE(rig->attendi_chiamate("get_freq_ab", 1));
    s.comanda<bool>(rig, [](RigControl& r) { return r.vfo_swap(); });
    bool arrivata = false;
    secondo.chiedi(s, rig, false, [&](const LetturaRig&) { arrivata = true; });  // queued behind the swap
    secondo.abbandona();
    {
        LettoreRig chiuso;  // a window that goes while it waits
        chiuso.chiedi(s, rig, false, [&](const LetturaRig&) { arrivata = true; });
    }
    rig->libera(3);
    ASSERT_TRUE(attendi_rig(s));
    EXPECT_FALSE(arrivata);
    EXPECT_EQ(rig->conta("get_freq_ab"), 1);
    EXPECT_EQ(rig->conta("vfo_swap"), 1);
}

TEST(ServizioRig, CongedatoIlLavoratoreFinisceEUnoNuovoAspettaIlVecchio) {
    ServizioRig s;
    auto rig = std::make_shared<RigDaFilo>();
    rig->ritardo_fine_ms = 150;  // releasing the port takes a while
    LettoreRig l;
    l.chiedi(s, rig, false, [](const LetturaRig&) {});
    ASSERT_TRUE(attendi_rig(s));
    EXPECT_EQ(s.operai_vivi(), 1);
    s.congeda(rig);
    ASSERT_TRUE(rig->attendi_chiamate("fine_lavoro", 1));
    // A window still reading the source starts a new worker, which waits for
    // the old one to release the source.
    l.chiedi(s, rig, false, [](const LetturaRig&) {});
    ASSERT_TRUE(attendi_rig(s));
    const QStringList n = rig->nomi();
    EXPECT_EQ(n.mid(n.indexOf(QStringLiteral("fine_lavoro"))),
              (QStringList{"fine_lavoro", "fine_lavoro_finita", "inizio_lavoro", "get_freq_ab", "get_modo_ab",
                           "is_split"}));
    const QList<RigDaFilo::Chiamata> c = rig->chiamate();
    EXPECT_NE(c.front().filo, c.back().filo);  // a thread of its own each
    s.congeda(rig);
    EXPECT_TRUE(test::attendi([&] {
        QCoreApplication::sendPostedEvents();
        return s.operai_vivi() == 0;
    }));
    EXPECT_EQ(rig->conta("fine_lavoro_finita"), 2);
}

TEST(ServizioRig, FermatoNonLasciaFiliEFaSoloIComandiDiChiusura) {
    auto rig = std::make_shared<RigDaFilo>();
    auto altro = std::make_shared<RigDaFilo>();
    bool risposto = false;
    {
        ServizioRig s;
        rig->trattieni = true;
        LettoreRig l, m;
        l.chiedi(s, rig, false, [&](const LetturaRig&) { risposto = true; });
        m.chiedi(s, altro, false, [](const LetturaRig&) {});
        ASSERT_TRUE(rig->attendi_chiamate("get_freq_ab", 1));
        s.comanda<bool>(rig, [](RigControl& r) { return r.vfo_swap(); });
        s.comanda<bool>(rig, [](RigControl& r) { return r.chiudi_omnirig(); }, nullptr,
                        [&](const EsitoRig<bool>&) { risposto = true; }, TipoComando::alla_chiusura);
        EXPECT_EQ(s.operai_vivi(), 2);
        EXPECT_TRUE(test::fili_rig_diventano(2)) << test::fili_rig();
        s.ferma();
        rig->libera();  // the call under way returns; then only the end runs
    }
    EXPECT_FALSE(risposto);  // nothing reaches a service that is gone
    EXPECT_EQ(rig->conta("vfo_swap"), 0);
    EXPECT_EQ(rig->conta("chiudi_omnirig"), 1);
    EXPECT_EQ(rig->conta("fine_lavoro_finita"), 1);
    EXPECT_EQ(altro->conta("fine_lavoro_finita"), 1);
    EXPECT_TRUE(test::nessun_filo_rig()) << test::fili_rig();
}

// SDR Console's port on a pty: opened, used and closed on the worker; a
// silent peer cut short when the service stops; a peer that floods the
// line without being asked still gives readings, each within its window.
TEST(ServizioRig, SdrConsoleSuPtyMutaEAllagata) {
    {
        test::PeerCat muto;
        ASSERT_TRUE(muto.valido());
        auto sdr = std::make_shared<SDRConsoleControl>(muto.percorso());
        QElapsedTimer t;
        {
            ServizioRig s;
            LettoreRig l;
            l.chiedi(s, sdr, false, [](const LetturaRig&) {});
            ASSERT_TRUE(muto.attendi_comandi(1));
            t.start();
        }
        EXPECT_LT(t.elapsed(), 800);  // not the three silent seconds of a whole reading
        EXPECT_FALSE(sdr->aperta());  // closed by its worker
    }
    {
        test::PeerCat peer;
        ASSERT_TRUE(peer.valido());
        peer.allaga("FA00007000000;MD3;xx");
        peer.rispondi("FA;", "FA00014074000;");
        peer.rispondi("FB;", "FB00014074000;");
        peer.rispondi("MD;", "MD2;");
        auto sdr = std::make_shared<SDRConsoleControl>(peer.percorso());
        {
            ServizioRig s;
            LettoreRig l;
            int letture = 0, con_a = 0;
            for (int i = 0; i < 5; ++i) {
                l.chiedi(s, sdr, false, [&](const LetturaRig& r) {
                    ++letture;
                    if (r.a) ++con_a;
                });
                QElapsedTimer t;
                t.start();
                EXPECT_TRUE(attendi_rig(s, 5000));
                EXPECT_LT(t.elapsed(), 3700) << i;  // three exchanges, each within its window
            }
            EXPECT_EQ(letture, 5);
            EXPECT_GT(con_a, 0);  // the flood breaks some replies, not every one
        }
    }
    EXPECT_TRUE(test::nessun_filo_rig()) << test::fili_rig();
}
