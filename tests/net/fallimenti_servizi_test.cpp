// Every client's failures side by side: against a server that echoes the
// request it got (path, query and body), no password, key or login in any
// result text or captured Qt message; and each transport failure's exact text.
#include "net/hamqth.h"
#include "net/qrz.h"
#include "net/swl.h"
#include "net/uploaders.h"
#include "http_server.h"
#include "messaggi_qt.h"

#include <QTcpServer>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>

using namespace zok;
using zok::test::MessaggiQt;
using zok::test::ServerHttpLoopback;
using Richiesta = ServerHttpLoopback::Richiesta;
using Risposta = ServerHttpLoopback::Risposta;

namespace {

const QString LOGIN = QStringLiteral("login.Segreto@example.org");
const QString PASSWORD = QStringLiteral("pw Segreta+1&x");
const QString CHIAVE = QStringLiteral("CHIAVE-segreta-42");

QStringList forme(const QString& s) {
    return {s, QString::fromLatin1(QUrl::toPercentEncoding(s)), QString::fromLatin1(uploaders::codifica_form(s))};
}

void senza_credenziali(const QString& testo, const char* dove) {
    for (const QString& s : {LOGIN, PASSWORD, CHIAVE})
        for (const QString& f : forme(s)) EXPECT_FALSE(testo.contains(f)) << dove << ": " << testo.toStdString();
}

QsoRecord un_qso() {
    QsoRecord q;
    q.set(u"call", QStringLiteral("DL1AB"));
    q.set(u"qso_date", QStringLiteral("20240301"));
    q.set(u"time_on", QStringLiteral("1200"));
    q.set(u"band", QStringLiteral("20m"));
    q.set(u"mode", QStringLiteral("SSB"));
    q.set(u"sat_name", QStringLiteral("QO-100"));
    return q;
}

// One operation of one client against `base` (`t`: a shorter time-out in ms
// when > 0): its failure text.
using Operazione = std::function<QString(const QString& base, int t)>;

struct Voce {
    const char* nome;
    Operazione op;
    bool lookup = false;        // the lookups name every network failure alike
    bool tempo = true;          // has a time-out a test can shorten
    const char* stato_503 = "";  // its text for "503 Service Unavailable" with the body "busy"
};

template <class C>
C con_tempo(C c, int t) {
    if (t > 0) c.timeout_prova_ms = t;
    return c;
}

const std::vector<Voce>& operazioni() {
    static const std::vector<Voce> o = {
        {"hamqth",
         [](const QString& b, int t) {
             HamQTHClient c(LOGIN, PASSWORD, b + "/xml.php");
             if (t > 0) c.timeout_ms = t;
             return c.lookup("DL1AB").second.value_or("");
         },
         true, true, "HTTP 503: busy"},
        {"qrz",
         [](const QString& b, int t) {
             QRZClient c(LOGIN, PASSWORD, b + "/xml/current/");
             if (t > 0) c.timeout_ms = t;
             return c.lookup("DL1AB").second.value_or("");
         },
         true, true, "HTTP 503: busy"},
        {"lotw_download",
         [](const QString& b, int t) { return con_tempo(LotwDownloader(LOGIN, PASSWORD, b), t).download().msg; }, false,
         true, "HTTP 503: Service Unavailable"},
        {"eqsl_download",
         [](const QString& b, int t) {
             return con_tempo(EqslDownloader(LOGIN, PASSWORD, "Casa", b), t).download().msg;
         },
         false, true, "HTTP 503: Service Unavailable"},
        {"eqsl_upload",
         [](const QString& b, int t) {
             return con_tempo(EqslUploader(LOGIN, PASSWORD, "Casa", b), t).upload_adif("<EOH><EOR>").msg;
         },
         false, true, "HTTP 503: busy"},
        {"clublog_rt",
         [](const QString& b, int t) {
             return con_tempo(ClublogUploader(LOGIN, PASSWORD, "IK1ABC", CHIAVE, b), t).upload_qso_realtime(un_qso()).msg;
         },
         false, true, "HTTP 503: busy"},
        {"clublog_bulk",
         [](const QString& b, int t) {
             return con_tempo(ClublogUploader(LOGIN, PASSWORD, "IK1ABC", CHIAVE, b), t)
                 .upload_bulk_adif("<EOH><EOR>", "log.adi")
                 .msg;
         },
         false, true, "HTTP 503: busy"},
        {"cloudlog_test",
         [](const QString& b, int t) { return con_tempo(CloudlogUploader(b, CHIAVE, "7"), t).test_connection().msg; },
         false, true, "HTTP 503: Service Unavailable"},
        {"cloudlog_upload",
         [](const QString& b, int t) { return con_tempo(CloudlogUploader(b, CHIAVE, "7"), t).upload_qso(un_qso()).msg; },
         false, true, "HTTP 503: Service Unavailable"},
        {"qo100",
         [](const QString& b, int t) {
             return con_tempo(QO100Uploader(CHIAVE, "IK1ABC", {}, b), t).upload_qso(un_qso()).msg;
         },
         false, true, "HTTP 503: busy"},
        {"swl_upload", [](const QString& b, int) { return upload_swl_log(LOGIN, PASSWORD, "<EOH><EOR>", b).messaggio; },
         false, false, "HTTP 503: busy"},
    };
    return o;
}

// The whole request, as a careless service would write it back.
QByteArray eco(const Richiesta& r) { return r.percorso + "?" + r.query + "\n" + r.corpo; }

}  // namespace

TEST(Credenziali, NessunClientLeRiportaInUnTestoDiErrore) {
    struct Caso {
        const char* nome;
        std::function<Risposta(const Richiesta&)> gestore;
    };
    const Caso casi[] = {
        {"stato 403 con eco", [](const Richiesta& r) { return Risposta{403, "Forbidden", {}, eco(r)}; }},
        {"stato 500 con eco", [](const Richiesta& r) { return Risposta{500, "Error", {}, "<Error>" + eco(r) + "</Error>"}; }},
        {"pagina illeggibile con eco",
         [](const Richiesta& r) {
             // Also past every tag the clients look for, so the echo reaches the text.
             const QByteArray e = eco(r);
             return Risposta{200, "OK", {}, "<error>" + e + "</error><Error>" + e + "</Error>login error " + e};
         }},
        {"eqsl: link a una pagina con eco",
         [](const Richiesta& r) {
             if (r.percorso.endsWith(".adi")) return Risposta{200, "OK", {}, "<html>" + r.query + "</html>"};
             return Risposta{200, "OK", {},
                             "Your ADIF log file has been built <a href=\"/downloadedfiles/x.adi?" + r.query +
                                 "\">x</a>"};
         }},
        {"connessione caduta",
         [](const Richiesta&) {
             Risposta x;
             x.chiudi = true;
             return x;
         }},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        ServerHttpLoopback srv(c.gestore);
        for (const Voce& v : operazioni()) {
            MessaggiQt messaggi;
            const QString testo = v.op(srv.base(), 0);
            senza_credenziali(testo, v.nome);
            for (const QString& m : MessaggiQt::visti) senza_credenziali(m, v.nome);
        }
    }
}

namespace {

// The port of a server that is gone: connections are refused.
quint16 porta_chiusa() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

}  // namespace

TEST(FallimentiServizi, OgniClientDaIlTestoDelGuasto) {
    Risposta fermo;
    fermo.blocca = true;
    Risposta caduta;
    caduta.chiudi = true;
    ServerHttpLoopback srv_fermo([&](const Richiesta&) { return fermo; });
    ServerHttpLoopback srv_caduto([&](const Richiesta&) { return caduta; });
    ServerHttpLoopback srv_503([](const Richiesta&) { return Risposta{503, "Service Unavailable", {}, "busy"}; });
    const QString chiuso = QStringLiteral("http://127.0.0.1:%1").arg(porta_chiusa());
    for (const Voce& v : operazioni()) {
        SCOPED_TRACE(v.nome);
        MessaggiQt messaggi;
        if (v.tempo)
            EXPECT_EQ(v.op(srv_fermo.base(), 300), QStringLiteral("Nessuna risposta da 127.0.0.1: time-out dopo 0.3 s"));
        EXPECT_EQ(v.op(chiuso, 0), v.lookup ? QStringLiteral("Errore di rete: connessione a 127.0.0.1 non riuscita")
                                             : QStringLiteral("Errore di rete: connessione a 127.0.0.1 rifiutata"));
        EXPECT_EQ(v.op(srv_caduto.base(), 0), v.lookup
                                                  ? QStringLiteral("Errore di rete: connessione a 127.0.0.1 non riuscita")
                                                  : QStringLiteral("Errore di rete: 127.0.0.1 ha chiuso la connessione"));
        EXPECT_EQ(v.op(srv_503.base(), 0), QString::fromUtf8(v.stato_503));
        for (const QString& m : MessaggiQt::visti) senza_credenziali(m, v.nome);
    }
}

// A failed upload leaves a line to read on standard error, with no credential
// in it; a failing loop says so once a minute.
TEST(DiagnosticaRete, UnUploadFallitoLasciaUnAvvisoSenzaLaChiave) {
    // A careless server that writes the whole request back, in the reason
    // phrase as well.
    ServerHttpLoopback srv([](const Richiesta& r) {
        const QByteArray eco = r.percorso + "?" + r.query + " " + r.corpo;
        return Risposta{500, "Error " + eco.left(200), {}, "<error>" + eco + "</error>"};
    });
    MessaggiQt m;
    CloudlogUploader c(srv.base(), CHIAVE, QStringLiteral("7"));
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(c.upload_qso(un_qso()).ok);
    ASSERT_EQ(m.visti.size(), 1) << m.visti.join(u'\n').toStdString();
    EXPECT_EQ(m.visti[0].toStdString(), "HTTP request failed: 127.0.0.1: HTTP 500");
    EXPECT_EQ(m.categorie[0], QStringLiteral("zok.net"));
    for (const QString& v : m.visti) EXPECT_FALSE(v.contains(CHIAVE)) << v.toStdString();
}

TEST(DiagnosticaRete, UnServizioIrraggiungibileDiceIlPerche) {
    Risposta fermo;
    fermo.blocca = true;
    ServerHttpLoopback srv([&](const Richiesta&) { return fermo; });
    MessaggiQt m;
    CloudlogUploader c(srv.base(), CHIAVE, QStringLiteral("7"));
    c.timeout_prova_ms = 300;
    EXPECT_FALSE(c.upload_qso(un_qso()).ok);
    ASSERT_EQ(m.visti.size(), 1) << m.visti.join(u'\n').toStdString();
    EXPECT_EQ(m.visti[0].toStdString(), "HTTP request failed: 127.0.0.1: time-out dopo 0.3 s");
}
