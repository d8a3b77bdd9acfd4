// The HTTP client against the loopback server: every error status keeps its
// body, a credential follows a redirect only to its own origin, each answer is
// bounded as it arrives, a body cut short is told apart from a whole one, and
// a plain-http address gets its warning once.
#include "config.h"
#include "net/avviso_in_chiaro.h"
#include "net/http_get.h"
#include "attendi.h"
#include "fake_prompter.h"
#include "http_server.h"

#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

using namespace zok;
using zok::test::ServerHttpLoopback;
using Richiesta = ServerHttpLoopback::Richiesta;
using RispostaSrv = ServerHttpLoopback::Risposta;

namespace {

ServerHttpLoopback::Gestore fisso(RispostaSrv r) {
    return [r](const Richiesta&) { return r; };
}

}  // namespace

TEST(HttpGet, OgniStatoDiErroreArrivaConIlSuoCorpo) {
    const int stati[] = {400, 401, 403, 404, 405, 409, 410, 418, 422, 429, 500, 501, 502, 503, 504};
    for (int stato : stati) {
        SCOPED_TRACE(stato);
        const QByteArray corpo = "{\"errors\":[\"motivo " + QByteArray::number(stato) + "\"]}";
        ServerHttpLoopback srv(fisso(RispostaSrv{stato, "Motivo", {}, corpo}));
        ClientHttpQt c;
        const RispostaHttp g = c.get(QUrl(srv.base() + "/a"), {}, 5000);
        const RispostaHttp p = c.post(QUrl(srv.base() + "/a"), {{"Content-Type", "text/plain"}}, "x=1", 5000);
        for (const RispostaHttp& r : {g, p}) {
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.tipo, TipoErroreHttp::Stato);
            EXPECT_EQ(r.stato, stato);
            EXPECT_EQ(r.corpo, corpo);
            EXPECT_EQ(r.errore, QStringLiteral("HTTP %1: Motivo").arg(stato));
        }
    }
}

TEST(HttpGet, RinviiSeguitiSoloVersoLaStessaOrigine) {
    // The target: another port of 127.0.0.1 is another origin.
    ServerHttpLoopback altro(fisso(RispostaSrv{200, "OK", {}, "altrove"}));
    struct Caso {
        const char* nome;
        int stato;
        bool credenziali;
        bool stesso;  // the redirect stays on the first server
        bool seguito;
    };
    const Caso casi[] = {
        {"302 stessa origine, credenziali", 302, true, true, true},
        {"307 stessa origine, credenziali", 307, true, true, true},
        {"308 stessa origine, credenziali", 308, true, true, true},
        {"302 altra porta, credenziali", 302, true, false, false},
        {"307 altra porta, credenziali", 307, true, false, false},
        {"308 altra porta, credenziali", 308, true, false, false},
        {"307 altra porta, senza credenziali", 307, false, false, true},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        const int prima = altro.numero_richieste();
        QString qui;
        ServerHttpLoopback srv([&](const Richiesta& r) {
            if (r.percorso == "/arrivo") return RispostaSrv{200, "OK", {}, "qui " + r.corpo};
            const QByteArray verso = c.stesso ? (qui + "/arrivo?k=SEGRETO").toUtf8()
                                              : (altro.base() + "/arrivo?k=SEGRETO").toUtf8();
            return RispostaSrv{c.stato, "Moved", {{"Location", verso}}, {}};
        });
        qui = srv.base();
        ClientHttpQt client;
        const RispostaHttp r =
            client.post(QUrl(srv.base() + "/partenza?password=SEGRETO"),
                        {{"Content-Type", "application/x-www-form-urlencoded"}, {"X-API-Key", "CHIAVE"}},
                        "password=SEGRETO", 5000, OpzioniHttp{c.credenziali, LIMITE_RISPOSTA_SERVIZIO});
        if (c.seguito) {
            EXPECT_TRUE(r.ok) << r.errore.toStdString();
            if (c.stesso && c.stato != 302) {
                EXPECT_EQ(r.corpo, "qui password=SEGRETO");  // 307 and 308 send the form again
                EXPECT_EQ(srv.richieste().last().intestazioni.value("x-api-key"), "CHIAVE");
            }
            EXPECT_EQ(altro.numero_richieste(), prima + (c.stesso ? 0 : 1));
        } else {
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.tipo, TipoErroreHttp::Rinvio);
            EXPECT_TRUE(r.corpo.isEmpty());
            EXPECT_TRUE(r.errore.contains(altro.base() + "/arrivo")) << r.errore.toStdString();
            EXPECT_FALSE(r.errore.contains(QStringLiteral("SEGRETO"))) << r.errore.toStdString();
            EXPECT_EQ(altro.numero_richieste(), prima);  // nothing reached the other host
        }
    }
}

TEST(HttpGet, CatenaDiRinviiNellaStessaOrigine) {
    // Up to ten redirects are followed, with relative and absolute targets;
    // 307 and 308 send the form again, the others go on as a GET.
    for (int stato : {301, 302, 303, 307, 308}) {
        for (int lunghezza : {1, 2, 3, 10, 11}) {
            SCOPED_TRACE(std::to_string(stato) + ", " + std::to_string(lunghezza) + " rinvii");
            QString qui;
            ServerHttpLoopback srv([&](const Richiesta& r) {
                const int k = r.percorso.mid(2).toInt();
                if (k >= lunghezza) return RispostaSrv{200, "OK", {}, "arrivato " + r.metodo + " " + r.corpo};
                const QByteArray dopo = "/a" + QByteArray::number(k + 1) + "?s=1";
                return RispostaSrv{stato, "Moved", {{"Location", k % 2 ? qui.toUtf8() + dopo : dopo}}, "spostato"};
            });
            qui = srv.base();
            const RispostaHttp r = ClientHttpQt().post(QUrl(srv.base() + "/a0"),
                                                       {{"Content-Type", "application/x-www-form-urlencoded"}},
                                                       "x=1", 5000, OpzioniHttp{true});
            if (lunghezza <= 10) {
                EXPECT_TRUE(r.ok) << r.errore.toStdString();
                EXPECT_EQ(r.stato, 200);
                EXPECT_EQ(r.corpo, stato == 307 || stato == 308 ? "arrivato POST x=1" : "arrivato GET ");
                EXPECT_EQ(srv.numero_richieste(), lunghezza + 1);
            } else {
                EXPECT_EQ(r.tipo, TipoErroreHttp::Rinvio);
                EXPECT_EQ(r.errore, QStringLiteral("127.0.0.1 rinvia la richiesta più di 10 volte"));
                EXPECT_EQ(srv.numero_richieste(), 11);
            }
        }
    }
}

TEST(HttpGet, RinvioVersoUnAltroHostONonCifrato) {
    struct Caso {
        const char* verso;
        bool credenziali;
        const char* atteso;  // in the failure text
    };
    const Caso casi[] = {
        {"https://servizio.example:8443/login?pw=x", true, "https://servizio.example:8443/login"},
        {"http://127.0.0.1:1/x", true, "http://127.0.0.1:1/x"},
        {"ftp://127.0.0.1/x", false, "ftp://127.0.0.1/x"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.verso);
        ServerHttpLoopback srv(fisso(RispostaSrv{302, "Found", {{"Location", c.verso}}, {}}));
        ClientHttpQt client;
        const RispostaHttp r = client.get(QUrl(srv.base() + "/a"), {}, 5000, OpzioniHttp{c.credenziali});
        EXPECT_EQ(r.tipo, TipoErroreHttp::Rinvio) << r.errore.toStdString();
        EXPECT_TRUE(r.errore.contains(QString::fromLatin1(c.atteso))) << r.errore.toStdString();
        EXPECT_FALSE(r.errore.contains(QStringLiteral("pw=x")));
    }
}

TEST(HttpGet, LimiteDelCorpoControllatoMentreArriva) {
    const qint64 limite = 64 * 1024;
    struct Caso {
        const char* nome;
        RispostaSrv risposta;
        bool ok;
        const char* testo;  // in the failure text
    };
    RispostaSrv giusto{200, "OK", {}, QByteArray(int(limite), 'a')};
    RispostaSrv oltre{200, "OK", {}, QByteArray(int(limite) + 1, 'a')};
    RispostaSrv oltre_senza = oltre;
    oltre_senza.senza_lunghezza = true;
    RispostaSrv errore_grande{500, "Error", {}, QByteArray(int(limite) * 2, 'e')};
    const Caso casi[] = {
        {"al limite", giusto, true, ""},
        {"un byte oltre, annunciato", oltre, false, "65 KB annunciati, il limite per questa richiesta è 64 KB"},
        {"un byte oltre, senza lunghezza", oltre_senza, false, "oltre 64 KB, il limite per questa richiesta è 64 KB"},
        {"corpo di un errore", errore_grande, false, "128 KB annunciati"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        ServerHttpLoopback srv(fisso(c.risposta));
        ClientHttpQt client;
        const RispostaHttp r = client.get(QUrl(srv.base() + "/a"), {}, 5000, OpzioniHttp{true, limite});
        EXPECT_EQ(r.ok, c.ok) << r.errore.toStdString();
        if (c.ok) {
            EXPECT_EQ(r.corpo.size(), limite);
            continue;
        }
        EXPECT_EQ(r.tipo, TipoErroreHttp::TroppoGrande);
        EXPECT_TRUE(r.corpo.isEmpty());
        EXPECT_EQ(r.stato, 0);
        EXPECT_TRUE(r.errore.startsWith(QStringLiteral("Risposta troppo grande da 127.0.0.1: "))) << r.errore.toStdString();
        EXPECT_TRUE(r.errore.contains(QString::fromUtf8(c.testo))) << r.errore.toStdString();
    }
}

TEST(HttpGet, UnaRispostaEnormeSiFermaPrestoSenzaLeggerlaTutta) {
    const qint64 cento_mb = 100LL * 1024 * 1024;
    for (bool annunciata : {true, false}) {
        SCOPED_TRACE(annunciata ? "Content-Length di 100 MB" : "100 MB senza lunghezza");
        RispostaSrv r;
        r.flusso_byte = cento_mb;
        r.senza_lunghezza = !annunciata;
        ServerHttpLoopback srv(fisso(r));
        ClientHttpQt client;
        const RispostaHttp g = client.get(QUrl(srv.base() + "/a"), {}, 20000);
        EXPECT_EQ(g.tipo, TipoErroreHttp::TroppoGrande) << g.errore.toStdString();
        EXPECT_TRUE(g.errore.contains(annunciata ? QStringLiteral("100 MB annunciati") : QStringLiteral("oltre 512 KB")))
            << g.errore.toStdString();
        // The client hung up long before the end (what the server got to
        // write is mostly the sockets' buffers).
        EXPECT_LT(srv.byte_in_flusso(), cento_mb / 2);
    }
}

TEST(HttpGet, CorpoTroncatoConESenzaLunghezza) {
    const QByteArray corpo = QByteArray(4000, 'z');
    RispostaSrv con{200, "OK", {}, corpo};
    con.taglia_dopo = 1000;
    RispostaSrv senza = con;
    senza.senza_lunghezza = true;
    {
        ServerHttpLoopback srv(fisso(con));
        const RispostaHttp r = ClientHttpQt().get(QUrl(srv.base() + "/a"), {}, 5000);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.tipo, TipoErroreHttp::Incompleta);
        EXPECT_TRUE(r.corpo.isEmpty());
        EXPECT_EQ(r.errore, QStringLiteral("Risposta incompleta da 127.0.0.1: la connessione si è interrotta dopo "
                                           "1000 byte di 4 KB annunciati"));
    }
    {
        // Without a length the end of the connection is the end of the body:
        // the client cannot tell, so the callers check what they read.
        ServerHttpLoopback srv(fisso(senza));
        const RispostaHttp r = ClientHttpQt().get(QUrl(srv.base() + "/a"), {}, 5000);
        EXPECT_TRUE(r.ok) << r.errore.toStdString();
        EXPECT_EQ(r.corpo, corpo.left(1000));
    }
}

TEST(HttpGet, AvvisoPerUnIndirizzoInChiaroUnaVoltaPerIndirizzo) {
    dimentica_avvisi_http_in_chiaro();
    QStringList avvisi;
    imposta_avviso_http_in_chiaro([&](const QString& a) { avvisi << a; });
    ServerHttpLoopback srv(fisso(RispostaSrv{200, "OK", {}, "ok"}));
    ServerHttpLoopback srv2(fisso(RispostaSrv{200, "OK", {}, "ok"}));
    ClientHttpQt client;
    client.get(QUrl(srv.base() + "/a?p=1"), {}, 5000);
    client.post(QUrl(srv.base() + "/b"), {{"Content-Type", "text/plain"}}, "x", 5000);
    client.get(QUrl(srv.base() + "/c"), {}, 5000, OpzioniHttp{false});
    client.get(QUrl(srv2.base() + "/a"), {}, 5000, OpzioniHttp{false});  // nothing secret: no warning
    client.get(QUrl(srv2.base() + "/a"), {}, 5000);
    imposta_avviso_http_in_chiaro({});
    dimentica_avvisi_http_in_chiaro();
    EXPECT_EQ(avvisi, (QStringList{srv.base(), srv2.base()}));
    EXPECT_EQ(srv.numero_richieste(), 3);  // the warning comes first, then the request goes
}

TEST(HttpGet, StessaOrigineEIndirizzoSenzaQuery) {
    EXPECT_TRUE(stessa_origine(QUrl("https://A.example/x"), QUrl("https://a.example:443/y?z")));
    EXPECT_TRUE(stessa_origine(QUrl("http://h:80/"), QUrl("http://h/")));
    EXPECT_FALSE(stessa_origine(QUrl("https://h/"), QUrl("http://h/")));
    EXPECT_FALSE(stessa_origine(QUrl("https://h/"), QUrl("https://h:8443/")));
    EXPECT_FALSE(stessa_origine(QUrl("https://h/"), QUrl("https://h.evil/")));
    EXPECT_EQ(indirizzo_senza_query(QUrl("https://u:pw@h:8/p/q?login=x&password=y#f")), "https://h:8/p/q");
    struct Caso {
        qint64 byte;
        const char* testo;
    };
    const Caso casi[] = {{0, "0 byte"},         {1023, "1023 byte"},        {1024, "1 KB"},
                         {1536, "1,5 KB"},      {1537, "1,6 KB"},      {512 * 1024, "512 KB"},     {4 * 1024 * 1024, "4 MB"},
                         {100LL << 20, "100 MB"}, {1LL << 30, "1 GB"}};
    for (const Caso& c : casi) EXPECT_EQ(testo_dimensione(c.byte), QString::fromUtf8(c.testo)) << c.byte;
}

TEST(HttpGet, AvvisoDelProgrammaSulThreadDellInterfaccia) {
    test::PrompterFinto prompt;
    dimentica_avvisi_http_in_chiaro();
    installa_avviso_http_in_chiaro();
    ServerHttpLoopback srv(fisso(RispostaSrv{200, "OK", {}, "ok"}));
    // From a worker: the box opens on the UI thread, the request waits for it.
    std::atomic<bool> fatto{false};
    QThread* lavoro = QThread::create([&] {
        ClientHttpQt client;
        const RispostaHttp r = client.get(QUrl(srv.base() + "/a"), {}, 5000);
        fatto = r.ok;
    });
    lavoro->start();
    ASSERT_TRUE(test::attendi([&] { return lavoro->isFinished(); }, 10000));
    delete lavoro;
    EXPECT_TRUE(fatto);
    ASSERT_EQ(prompt.domande.size(), 1);
    EXPECT_EQ(prompt.domande[0].tipo, QStringLiteral("avviso"));
    EXPECT_EQ(prompt.domande[0].titolo, T("http_in_chiaro_titolo"));
    EXPECT_EQ(prompt.domande[0].testo, T("http_in_chiaro", {{"indirizzo", srv.base()}}));
    EXPECT_TRUE(prompt.domande[0].testo.startsWith(QStringLiteral("L'indirizzo http://127.0.0.1:")));
    // Once per address: the UI thread's own request goes without a word.
    ClientHttpQt().get(QUrl(srv.base() + "/b"), {}, 5000);
    EXPECT_EQ(prompt.domande.size(), 1);
    imposta_avviso_http_in_chiaro({});
    dimentica_avvisi_http_in_chiaro();
}
