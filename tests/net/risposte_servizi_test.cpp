// What each client makes of the answers that mislead: a refusal with a 400
// and its reasons, a redirect towards another host, a body past the bound of
// its kind, an answer cut short.
#include "net/hamqth.h"
#include "net/qrz.h"
#include "net/swl.h"
#include "net/uploaders.h"
#include "http_server.h"

#include <functional>
#include <gtest/gtest.h>

using namespace zok;
using zok::test::ServerHttpLoopback;
using Richiesta = ServerHttpLoopback::Richiesta;
using Risposta = ServerHttpLoopback::Risposta;

namespace {

const QString PASSWORD = QStringLiteral("pw-Segreta");
const QString CHIAVE = QStringLiteral("CHIAVE-segreta");

QsoRecord un_qso() {
    return QsoRecord{{"call", "DL1AB"}, {"qso_date", "20240301"}, {"time_on", "1200"}, {"band", "13cm"},
                     {"mode", "SSB"},   {"sat_name", "QO-100"}};
}

// One call of one client against `base`: (ok, text of the outcome).
using Chiamata = std::function<std::pair<bool, QString>(const QString& base)>;

struct Client {
    const char* nome;
    Chiamata chiama;
};

// Every client whose request carries a login, a password, a key or a session.
const std::vector<Client>& con_credenziali() {
    static const std::vector<Client> c = {
        {"hamqth",
         [](const QString& b) {
             auto r = HamQTHClient("IK1ABC", PASSWORD, b + "/xml.php").lookup("DL1AB");
             return std::pair{!r.second.has_value(), r.second.value_or("")};
         }},
        {"qrz",
         [](const QString& b) {
             auto r = QRZClient("IK1ABC", PASSWORD, b + "/xml/current/").lookup("DL1AB");
             return std::pair{!r.second.has_value(), r.second.value_or("")};
         }},
        {"clublog_rt",
         [](const QString& b) {
             auto u = ClublogUploader("a@b.c", PASSWORD, "IK1ABC", CHIAVE, b).upload_qso_realtime(un_qso());
             return std::pair{u.ok, u.msg};
         }},
        {"clublog_bulk",
         [](const QString& b) {
             auto e = ClublogUploader("a@b.c", PASSWORD, "IK1ABC", CHIAVE, b).upload_bulk_adif("<EOH><EOR>");
             return std::pair{e.ok, e.msg};
         }},
        {"qo100",
         [](const QString& b) {
             auto e = QO100Uploader(CHIAVE, "IK1ABC", {}, b).upload_qso(un_qso());
             return std::pair{e.ok, e.msg};
         }},
        {"cloudlog",
         [](const QString& b) {
             auto u = CloudlogUploader(b, CHIAVE, "1").upload_qso(un_qso());
             return std::pair{u.ok, u.msg};
         }},
        {"eqsl_upload",
         [](const QString& b) {
             auto e = EqslUploader("IK1ABC", PASSWORD, {}, b).upload_adif("<EOH><EOR>");
             return std::pair{e.ok, e.msg};
         }},
        {"lotw",
         [](const QString& b) {
             auto e = LotwDownloader("IK1ABC", PASSWORD, b).download();
             return std::pair{e.ok, e.msg};
         }},
        {"eqsl_inbox",
         [](const QString& b) {
             auto e = EqslDownloader("IK1ABC", PASSWORD, {}, b).download();
             return std::pair{e.ok, e.msg};
         }},
        {"swl",
         [](const QString& b) {
             auto e = upload_swl_log("IK1ABC", PASSWORD, "<EOH><EOR>", b);
             return std::pair{e.ok, e.messaggio};
         }},
    };
    return c;
}

}  // namespace

TEST(RisposteServizi, Qo100Rifiuto400ConIlMotivoDelServizio) {
    struct Caso {
        QByteArray corpo;
        const char* msg;
    };
    const Caso casi[] = {
        {R"({"errors":["Invalid grid JO6","Duplicate QSO"]})", "HTTP 400: Invalid grid JO6; Duplicate QSO"},
        {R"({"errors":"Can't decode JSON data"})", "HTTP 400: Can't decode JSON data"},
        {"  not json  ", "HTTP 400: not json"},
    };
    for (const Caso& c : casi) {
        ServerHttpLoopback srv([&](const Richiesta&) { return Risposta{400, "Bad Request", {}, c.corpo}; });
        const EsitoServizio e = QO100Uploader(CHIAVE, "IK1ABC", {}, srv.base()).upload_qso(un_qso());
        EXPECT_FALSE(e.ok);
        EXPECT_EQ(e.msg, QString::fromUtf8(c.msg));
    }
}

TEST(RisposteServizi, LeCredenzialiNonSeguonoUnRinvioVersoUnAltroHost) {
    // Wherever the first answer sends it, the login must not reach the other server.
    ServerHttpLoopback altrove([](const Richiesta&) { return Risposta{200, "OK", {}, "preso"}; });
    for (int stato : {302, 307, 308}) {
        ServerHttpLoopback srv([&](const Richiesta& r) {
            return Risposta{stato, "Moved", {{"Location", (altrove.base() + QString::fromUtf8(r.percorso)).toUtf8()}}, {}};
        });
        for (const Client& c : con_credenziali()) {
            SCOPED_TRACE(std::string(c.nome) + " " + std::to_string(stato));
            const auto [ok, msg] = c.chiama(srv.base());
            EXPECT_FALSE(ok);
            EXPECT_TRUE(msg.contains(altrove.base())) << msg.toStdString();
            EXPECT_FALSE(msg.contains(PASSWORD)) << msg.toStdString();
            EXPECT_FALSE(msg.contains(CHIAVE)) << msg.toStdString();
        }
    }
    EXPECT_EQ(altrove.numero_richieste(), 0);
}

TEST(RisposteServizi, UnRinvioNelloStessoServizioSiSegue) {
    // A 308 to another path of the same server: Club Log and QO-100 get there with their form and key.
    ServerHttpLoopback srv([](const Richiesta& r) {
        if (r.percorso.startsWith("/nuovo"))
            return Risposta{200, "OK", {}, r.percorso.endsWith("/api/qso") ? "" : "QSO OK"};
        return Risposta{308, "Permanent Redirect", {{"Location", "/nuovo" + r.percorso}}, {}};
    });
    const UploadResult u = ClublogUploader("a@b.c", PASSWORD, "IK1ABC", CHIAVE, srv.base()).upload_qso_realtime(un_qso());
    EXPECT_TRUE(u.ok) << u.msg.toStdString();
    EXPECT_TRUE(srv.richieste().last().corpo.contains("password=pw-Segreta"));
    const EsitoServizio q = QO100Uploader(CHIAVE, "IK1ABC", {}, srv.base()).upload_qso(un_qso());
    EXPECT_TRUE(q.ok) << q.msg.toStdString();
    EXPECT_EQ(srv.richieste().last().percorso, "/nuovo/api/qso");
    EXPECT_EQ(srv.richieste().last().intestazioni.value("x-api-key"), CHIAVE.toUtf8());
}

TEST(RisposteServizi, OgniRispostaHaIlLimiteDelSuoTipo) {
    // Answers one byte past the bound of their kind are refused and name it;
    // at the bound they are read.
    const qint64 breve = LIMITE_RISPOSTA_SERVIZIO;
    Risposta oltre{200, "OK", {}, QByteArray(int(breve) + 1, 'x')};
    oltre.senza_lunghezza = true;
    ServerHttpLoopback srv([&](const Richiesta&) { return oltre; });
    for (const Client& c : con_credenziali()) {
        SCOPED_TRACE(c.nome);
        if (QLatin1String(c.nome) == QLatin1String("lotw")) continue;  // a report has a larger bound, below
        const auto [ok, msg] = c.chiama(srv.base());
        EXPECT_FALSE(ok);
        EXPECT_TRUE(msg.startsWith(QStringLiteral("Risposta troppo grande da 127.0.0.1: oltre 512 KB")))
            << msg.toStdString();
    }
    // A LoTW report or an eQSL inbox file may be as large as a whole log.
    const QByteArray report = "<eoh>" + QByteArray(int(breve) * 2, ' ') + "<CALL:4>K1AB<eor>";
    ServerHttpLoopback lotw([&](const Richiesta&) { return Risposta{200, "OK", {}, report}; });
    LotwDownloader d("IK1ABC", PASSWORD, lotw.base());
    EXPECT_TRUE(d.download().ok);
    d.limite_prova = breve;
    const EsitoDownload e = d.download();
    EXPECT_FALSE(e.ok);
    EXPECT_EQ(e.msg, QStringLiteral("Risposta troppo grande da 127.0.0.1: 1,1 MB annunciati, il limite per questa "
                                    "richiesta è 512 KB"));
    EXPECT_EQ(LIMITE_RISPOSTA_LOG, 1024LL * 1024 * 1024);

    ServerHttpLoopback inbox([&](const Richiesta& r) {
        if (r.percorso.endsWith(".adi")) return Risposta{200, "OK", {}, report};
        return Risposta{200, "OK", {}, "Your ADIF log file has been built <a href=\"/downloadedfiles/x.adi\">x</a>"};
    });
    EqslDownloader eq("IK1ABC", PASSWORD, {}, inbox.base());
    EXPECT_TRUE(eq.download().ok);
    eq.limite_prova = breve;
    EXPECT_TRUE(eq.download().msg.startsWith(QStringLiteral("Risposta troppo grande da 127.0.0.1")));
}

TEST(RisposteServizi, LookupTroncatoEUnFallimento) {
    // HamQTH and QRZ answers cut before their root closes, without a length
    // header: the client cannot see the cut, the lookup does.
    const QByteArray hq_sessione = "<HamQTH><session><session_id>s1</session_id></session></HamQTH>";
    const QByteArray hq = "<?xml version=\"1.0\"?><HamQTH version=\"2.8\"><search><callsign>DL1AB</callsign>"
                          "<nick>Hans</nick><qth>Berlin</qth><country>Germany</country></search></HamQTH>";
    const QByteArray qrz_chiave = "<QRZDatabase><Session><Key>k1</Key></Session></QRZDatabase>";
    const QByteArray qrz = "<QRZDatabase><Callsign><call>DL1AB</call><fname>Hans</fname><country>Germany</country>"
                           "</Callsign><Session><Key>k1</Key></Session></QRZDatabase>";
    // Where the cut falls: before any byte, inside the XML declaration,
    // inside the root's name, two thirds in.
    const auto taglio = [](const QByteArray& corpo, int caso) -> qsizetype {
        switch (caso) {
        case 0: return 0;
        case 1: return corpo.startsWith("<?xml") ? 10 : 3;
        case 2: return corpo.indexOf('>', corpo.indexOf("<H") >= 0 ? corpo.indexOf("<H") : 0) - 2;
        default: return corpo.size() * 2 / 3;
        }
    };
    for (int caso = 0; caso < 4; ++caso)
    for (bool tronca_login : {false, true}) {
        for (bool hamqth : {true, false}) {
            SCOPED_TRACE(std::string(hamqth ? "hamqth" : "qrz") + (tronca_login ? " login" : " lookup") +
                         " taglio " + std::to_string(caso));
            const QByteArray login = hamqth ? hq_sessione : qrz_chiave;
            const QByteArray record = hamqth ? hq : qrz;
            ServerHttpLoopback srv([&](const Richiesta& r) {
                const bool e_login = r.query.contains("p=") || r.query.contains("password=");
                const QByteArray corpo = e_login ? login : record;
                Risposta x{200, "OK", {}, corpo};
                x.senza_lunghezza = true;
                if (e_login == tronca_login) x.taglia_dopo = taglio(corpo, caso);
                return x;
            });
            const EsitoLookup r = hamqth ? HamQTHClient("IK1ABC", PASSWORD, srv.base()).lookup("DL1AB")
                                         : QRZClient("IK1ABC", PASSWORD, srv.base()).lookup("DL1AB");
            EXPECT_TRUE(r.second.has_value());
            EXPECT_TRUE(r.second.value_or("").startsWith(QStringLiteral("Risposta incompleta da 127.0.0.1")))
                << r.second.value_or("").toStdString();
        }
    }
    // A page that is not the service's answer (a portal's, a proxy's) is no record either.
    for (bool hamqth : {true, false}) {
        SCOPED_TRACE(hamqth ? "hamqth, pagina estranea" : "qrz, pagina estranea");
        ServerHttpLoopback srv([&](const Richiesta& r) {
            const bool e_login = r.query.contains("p=") || r.query.contains("password=");
            if (e_login) return Risposta{200, "OK", {}, hamqth ? hq_sessione : qrz_chiave};
            return Risposta{200, "OK", {}, "<html><body>Accedi alla rete Wi-Fi</body></html>"};
        });
        const EsitoLookup r = hamqth ? HamQTHClient("IK1ABC", PASSWORD, srv.base()).lookup("DL1AB")
                                     : QRZClient("IK1ABC", PASSWORD, srv.base()).lookup("DL1AB");
        EXPECT_EQ(r.second.value_or(""),
                  QStringLiteral("Risposta non riconosciuta da 127.0.0.1: manca l'elemento <%1> (48 byte ricevuti)")
                      .arg(hamqth ? "HamQTH" : "QRZDatabase"));
        EXPECT_TRUE(r.first.isEmpty());
    }
    // The same answers whole are records.
    ServerHttpLoopback intero([&](const Richiesta& r) {
        return Risposta{200, "OK", {}, r.query.contains("p=") ? hq_sessione : hq};
    });
    const EsitoLookup ok = HamQTHClient("IK1ABC", PASSWORD, intero.base()).lookup("DL1AB");
    ASSERT_FALSE(ok.second.has_value()) << ok.second->toStdString();
    EXPECT_EQ(ok.first.value(QStringLiteral("qth")), QStringLiteral("Berlin"));
}

TEST(RisposteServizi, CorpoInterrottoConLunghezzaDichiarata) {
    // The connection drops after part of an announced body: every client says so.
    Risposta r{200, "OK", {}, QByteArray(3000, 'x')};
    r.taglia_dopo = 100;
    ServerHttpLoopback srv([&](const Richiesta&) { return r; });
    for (const Client& c : con_credenziali()) {
        SCOPED_TRACE(c.nome);
        const auto [ok, msg] = c.chiama(srv.base());
        EXPECT_FALSE(ok);
        EXPECT_TRUE(msg.startsWith(QStringLiteral("Risposta incompleta da 127.0.0.1: la connessione si è interrotta "
                                                  "dopo 100 byte di 3 KB annunciati")))
            << msg.toStdString();
    }
}

TEST(RisposteServizi, UnaPaginaDiErroreLungaEQuotataInBreve) {
    // A proxy's error page of hundreds of KB, a secret echoed across the
    // point where the quote is cut: the text stays short and shows no part of it.
    for (const QString& segreto : {PASSWORD, CHIAVE}) {
        const QByteArray pagina = QByteArray(495, 'a') + segreto.toUtf8() + QByteArray(300 * 1024, 'b');
        ServerHttpLoopback srv([&](const Richiesta&) { return Risposta{502, "Bad Gateway", {}, pagina}; });
        for (const Client& c : con_credenziali()) {
            const std::string nome = c.nome;
            // Which secrets each client sends.
            const bool suo = segreto == CHIAVE ? (nome == "qo100" || nome == "cloudlog" || nome.rfind("clublog", 0) == 0)
                                               : (nome != "qo100" && nome != "cloudlog");
            if (!suo) continue;
            SCOPED_TRACE(nome + (segreto == CHIAVE ? ", chiave" : ", password"));
            const auto [ok, msg] = c.chiama(srv.base());
            EXPECT_FALSE(ok);
            EXPECT_TRUE(msg.contains(QStringLiteral("502"))) << msg.left(200).toStdString();
            EXPECT_LE(msg.size(), 600);
            EXPECT_FALSE(msg.contains(segreto.left(5))) << msg.toStdString();
        }
    }
}
