// The HamQTH and QRZ lookup clients against a loopback server playing each
// service: requests as sent, answers parsed, session renewal, failures.
#include "net/hamqth.h"
#include "net/lookup_servizi.h"
#include "net/lookup_xml.h"
#include "net/qrz.h"
#include "http_server.h"

#include <QTcpServer>
#include <gtest/gtest.h>

using namespace zok;
using zok::test::ServerHttpLoopback;
using Richiesta = ServerHttpLoopback::Richiesta;
using Risposta = ServerHttpLoopback::Risposta;

namespace {

const QString PASSWORD = QStringLiteral("p@ss w+rd&x");

Risposta xml(const QByteArray& corpo) { return Risposta{200, "OK", {{"Content-Type", "text/xml"}}, corpo}; }

const QByteArray HQ_SESSIONE =
    "<?xml version=\"1.0\"?><HamQTH version=\"2.8\"><session><session_id> 0123abcd </session_id></session></HamQTH>";
const QByteArray HQ_TROVATO =
    "<?xml version=\"1.0\"?><HamQTH version=\"2.8\"><search><callsign>OK2CQR</callsign><nick>Petr</nick>"
    "<qth>Neratovice</qth><country>Czech Republic</country><adif>503</adif><itu>28</itu><cq>15</cq>"
    "<grid>JO70</grid><continent>EU</continent><qsl_via>Fish &amp; Chips &#233;&#x41;</qsl_via>"
    "<lotw>Y</lotw><eqsl>N</eqsl><email>a@b.cz</email><birth_year>1982</birth_year></search></HamQTH>";
QByteArray hq_errore(const QByteArray& msg) { return "<HamQTH><session><error>" + msg + "</error></session></HamQTH>"; }

// A HamQTH server: logins answer `login`, lookups come from `lookups` in turn
// (the last one repeats).
struct ServerHamQTH {
    QByteArray login = HQ_SESSIONE;
    QList<Risposta> lookups{xml(HQ_TROVATO)};
    int lookup_fatti = 0;
    ServerHttpLoopback srv{[this](const Richiesta& r) {
        if (r.query.startsWith("u=")) return xml(login);
        const Risposta a = lookups.value(std::min<int>(lookup_fatti, int(lookups.size()) - 1));
        ++lookup_fatti;
        return a;
    }};
    HamQTHClient client(const QString& utente = QStringLiteral(" IK1ABC ")) {
        return HamQTHClient(utente, QStringLiteral(" ") + PASSWORD + QStringLiteral(" "), srv.base() + "/xml.php");
    }
};

const QByteArray QRZ_CHIAVE =
    "<?xml version=\"1.0\" ?><QRZDatabase version=\"1.34\" xmlns=\"http://xmldata.qrz.com\">"
    "<Session><Key>2331uf894c4bd29f3923f3bacf02c532d7bd9</Key><Count>123</Count></Session></QRZDatabase>";
QByteArray qrz_callsign(const QByteArray& campi) {
    return "<?xml version=\"1.0\" ?><QRZDatabase version=\"1.34\"><Callsign>" + campi +
           "</Callsign><Session><Key>2331uf894c4bd29f3923f3bacf02c532d7bd9</Key></Session></QRZDatabase>";
}
QByteArray qrz_errore(const QByteArray& msg) {
    return "<?xml version=\"1.0\" ?><QRZDatabase version=\"1.34\"><Session><Error>" + msg +
           "</Error></Session></QRZDatabase>";
}

struct ServerQRZ {
    QList<Risposta> logins{xml(QRZ_CHIAVE)};
    QList<Risposta> lookups;
    int login_fatti = 0;
    int lookup_fatti = 0;
    ServerHttpLoopback srv{[this](const Richiesta& r) {
        if (r.query.startsWith("username=")) {
            const Risposta a = logins.value(std::min<int>(login_fatti, int(logins.size()) - 1));
            ++login_fatti;
            return a;
        }
        const Risposta a = lookups.value(std::min<int>(lookup_fatti, int(lookups.size()) - 1));
        ++lookup_fatti;
        return a;
    }};
    QRZClient client() { return QRZClient(QStringLiteral("W1XYZ"), PASSWORD, srv.base() + "/xml/current/"); }
};

void senza_segreti(const QString& testo) {
    EXPECT_FALSE(testo.contains(PASSWORD)) << testo.toStdString();
    EXPECT_FALSE(testo.contains(QStringLiteral("p%40ss"))) << testo.toStdString();
    EXPECT_FALSE(testo.contains(QStringLiteral("xml.php"))) << testo.toStdString();
    EXPECT_FALSE(testo.contains(QStringLiteral("/xml/current"))) << testo.toStdString();
}

}  // namespace

TEST(HamQTH, TrovatoRichiesteEMappatura) {
    ServerHamQTH s;
    HamQTHClient c = s.client();
    const EsitoLookup e = c.lookup(QStringLiteral(" ok2cqr "));
    ASSERT_FALSE(e.second) << e.second->toStdString();
    const QList<Richiesta> rq = s.srv.richieste();
    ASSERT_EQ(rq.size(), 2);
    EXPECT_EQ(rq[0].metodo, "GET");
    EXPECT_EQ(rq[0].percorso, "/xml.php");
    EXPECT_EQ(rq[0].query, "u=IK1ABC&p=p%40ss%20w%2Brd%26x&prg=ADIF_ZOK_2.3");
    EXPECT_EQ(rq[0].intestazioni.value("user-agent"), "ADIF-ZOK/2.3");
    EXPECT_EQ(rq[1].query, "id=0123abcd&callsign=OK2CQR&prg=ADIF_ZOK_2.3");
    EXPECT_EQ(rq[1].intestazioni.value("user-agent"), "ADIF-ZOK/2.3");
    const LookupRecord& r = e.first;
    EXPECT_EQ(r.value("callsign"), "OK2CQR");
    EXPECT_EQ(r.value("nick"), "Petr");
    EXPECT_EQ(r.value("qth"), "Neratovice");
    EXPECT_EQ(r.value("country"), "Czech Republic");
    EXPECT_EQ(r.value("continent"), "EU");
    EXPECT_EQ(r.value("itu"), "28");
    EXPECT_EQ(r.value("cq"), "15");
    EXPECT_EQ(r.value("grid"), "JO70");
    EXPECT_EQ(r.value("adif"), "503");
    EXPECT_EQ(r.value("lotw"), "Y");
    EXPECT_EQ(r.value("eqsl"), "N");
    EXPECT_EQ(r.value("email"), "a@b.cz");
    EXPECT_EQ(r.value("birth_year"), "1982");
    EXPECT_EQ(r.value("qsl_via"), QStringLiteral("Fish & Chips éA"));  // entities decoded
    EXPECT_TRUE(r.value("name").isEmpty());
    EXPECT_TRUE(r.value("dxcc").isEmpty());
    // The session is kept: a second lookup needs no login.
    EXPECT_FALSE(c.lookup(QStringLiteral("OK2CQR")).second);
    EXPECT_EQ(s.srv.numero_richieste(), 3);
}

TEST(HamQTH, SenzaCallsignNellaRispostaUsaIlCallCercato) {
    ServerHamQTH s;
    s.lookups = {xml("<HamQTH><search><nick>Ann</nick></search></HamQTH>")};
    const EsitoLookup e = s.client().lookup(QStringLiteral("k1abc"));
    ASSERT_FALSE(e.second);
    EXPECT_EQ(e.first.value("callsign"), "K1ABC");
    EXPECT_EQ(e.first.value("nick"), "Ann");
    EXPECT_TRUE(e.first.value("grid").isEmpty());
}

TEST(HamQTH, SessioneScadutaUnSoloRinnovo) {
    ServerHamQTH s;
    s.lookups = {xml(hq_errore("Session does not exist or expired")), xml(HQ_TROVATO)};
    HamQTHClient c = s.client();
    const EsitoLookup e = c.lookup(QStringLiteral("OK2CQR"));
    ASSERT_FALSE(e.second);
    EXPECT_EQ(e.first.value("callsign"), "OK2CQR");
    EXPECT_EQ(s.srv.numero_richieste(), 4);  // login, lookup, login, lookup

    ServerHamQTH s2;
    s2.lookups = {xml(hq_errore("Session does not exist or expired"))};
    const EsitoLookup e2 = s2.client().lookup(QStringLiteral("OK2CQR"));
    EXPECT_EQ(e2.second.value_or(""), "Session does not exist or expired");
    EXPECT_EQ(s2.srv.numero_richieste(), 4);
}

TEST(HamQTH, RisposteDiErrore) {
    struct Caso {
        const char* nome;
        QByteArray login;
        Risposta lookup;
        QString atteso;
        int richieste;
    } casi[] = {
        {"non trovato", HQ_SESSIONE, xml(hq_errore("Callsign not found")), LOOKUP_NOT_FOUND, 2},
        {"login errato", hq_errore("Wrong user name or password"), xml(HQ_TROVATO), "Wrong user name or password", 1},
        {"login illeggibile", "<html><body>502 gateway", xml(HQ_TROVATO), "Login fallito (risposta non riconosciuta)", 1},
        {"errore senza testo", HQ_SESSIONE, xml("<HamQTH><session><error></error></session></HamQTH>"),
         "Errore sconosciuto", 2},
        {"altro errore", HQ_SESSIONE, xml(hq_errore("Daily limit reached")), "Daily limit reached", 2},
        {"HTTP 500", HQ_SESSIONE, Risposta{500, "Internal Server Error", {}, " boom \n"}, "HTTP 500: boom", 2},
    };
    for (const Caso& k : casi) {
        SCOPED_TRACE(k.nome);
        ServerHamQTH s;
        s.login = k.login;
        s.lookups = {k.lookup};
        const EsitoLookup e = s.client().lookup(QStringLiteral("OK2CQR"));
        EXPECT_EQ(e.second.value_or("<record>"), k.atteso);
        EXPECT_EQ(s.srv.numero_richieste(), k.richieste);
        if (e.second) senza_segreti(*e.second);
    }
}

TEST(HamQTH, ErroreHttpDelLoginNonMostraLaPassword) {
    // A server that echoes the query back in its error page.
    ServerHttpLoopback srv([](const Richiesta& r) { return Risposta{403, "Forbidden", {}, "denied: " + r.query}; });
    HamQTHClient c(QStringLiteral("IK1ABC"), PASSWORD, srv.base() + "/xml.php");
    const EsitoLookup e = c.lookup(QStringLiteral("OK2CQR"));
    ASSERT_TRUE(e.second);
    EXPECT_TRUE(e.second->startsWith(QStringLiteral("HTTP 403: denied: u=***&p=***"))) << e.second->toStdString();
    senza_segreti(*e.second);
}

TEST(HamQTH, TimeOutEConnessioneRifiutata) {
    ServerHttpLoopback fermo([](const Richiesta&) {
        Risposta r;
        r.blocca = true;
        return r;
    });
    HamQTHClient c(QStringLiteral("IK1ABC"), PASSWORD, fermo.base() + "/xml.php");
    c.timeout_ms = 300;
    const EsitoLookup e = c.lookup(QStringLiteral("OK2CQR"));
    ASSERT_TRUE(e.second);
    EXPECT_TRUE(e.second->contains(QStringLiteral("time-out"))) << e.second->toStdString();
    senza_segreti(*e.second);

    quint16 porta = 0;
    {
        QTcpServer libero;
        ASSERT_TRUE(libero.listen(QHostAddress::LocalHost, 0));
        porta = libero.serverPort();
    }
    QRZClient q(QStringLiteral("W1XYZ"), PASSWORD, QStringLiteral("http://127.0.0.1:%1/xml/current/").arg(porta));
    const EsitoLookup e2 = q.lookup(QStringLiteral("W1AW"));
    ASSERT_TRUE(e2.second);
    EXPECT_TRUE(e2.second->startsWith(QStringLiteral("Errore di rete"))) << e2.second->toStdString();
    senza_segreti(*e2.second);
}

TEST(QRZ, TrovatoRichiesteEMappatura) {
    ServerQRZ s;
    s.lookups = {xml(qrz_callsign("<call>W1AW</call><fname>Hiram</fname><name>Maxim</name><addr1>225 Main St"
                                  "</addr1><addr2>Newington</addr2><state>CT</state><county>Hartford</county>"
                                  "<land>United States</land><ituzone>8</ituzone><cqzone>5</cqzone>"
                                  "<grid>FN31pr</grid><DXCC>291</DXCC><qslmgr>via ARRL &amp; co</qslmgr>"
                                  "<email>w1aw@arrl.org</email><lat>41.714775</lat><lon>-72.727260</lon>"))};
    QRZClient c = s.client();
    const EsitoLookup e = c.lookup(QStringLiteral("w1aw "));
    ASSERT_FALSE(e.second) << e.second->toStdString();
    const QList<Richiesta> rq = s.srv.richieste();
    ASSERT_EQ(rq.size(), 2);
    EXPECT_EQ(rq[0].percorso, "/xml/current/");
    EXPECT_EQ(rq[0].query, "username=W1XYZ&password=p%40ss%20w%2Brd%26x&agent=ADIF_ZOK_2.5");
    EXPECT_EQ(rq[0].intestazioni.value("user-agent"), "ADIF-ZOK/2.5");
    EXPECT_EQ(rq[1].query, "s=2331uf894c4bd29f3923f3bacf02c532d7bd9&callsign=W1AW");
    EXPECT_EQ(rq[1].intestazioni.value("user-agent"), "ADIF-ZOK/2.5");
    const LookupRecord& r = e.first;
    EXPECT_EQ(r.value("callsign"), "W1AW");
    EXPECT_EQ(r.value("nick"), "Hiram");
    EXPECT_EQ(r.value("name"), "Hiram Maxim");
    EXPECT_EQ(r.value("qth"), "Newington, CT");
    EXPECT_EQ(r.value("addr"), "225 Main St");
    EXPECT_EQ(r.value("state"), "CT");
    EXPECT_EQ(r.value("county"), "Hartford");
    EXPECT_EQ(r.value("country"), "United States");  // from land
    EXPECT_EQ(r.value("continent"), "");
    EXPECT_EQ(r.value("itu"), "8");
    EXPECT_EQ(r.value("cq"), "5");
    EXPECT_EQ(r.value("grid"), "FN31pr");
    EXPECT_EQ(r.value("adif"), "291");
    EXPECT_EQ(r.value("dxcc"), "291");
    EXPECT_EQ(r.value("qsl_via"), "via ARRL & co");
    EXPECT_EQ(r.value("email"), "w1aw@arrl.org");
    EXPECT_EQ(r.value("lat"), "41.714775");
    EXPECT_EQ(r.value("lon"), "-72.727260");
    EXPECT_TRUE(r.value("lotw").isEmpty());
    EXPECT_FALSE(c.lookup(QStringLiteral("W1AW")).second);
    EXPECT_EQ(s.srv.numero_richieste(), 3);  // the key is kept
}

TEST(QRZ, QthNomeEPaese) {
    struct Caso {
        QByteArray campi;
        const char* qth;
        const char* nome;
        const char* paese;
    } casi[] = {
        {"<state>CT</state><fname>Ann</fname><country>USA</country><land>X</land>", "CT", "Ann", "USA"},
        {"<addr2>Rome</addr2><name>Rossi</name>", "Rome", "Rossi", ""},
        {"", "", "", ""},
    };
    for (const Caso& k : casi) {
        ServerQRZ s;
        s.lookups = {xml(qrz_callsign(k.campi))};
        const EsitoLookup e = s.client().lookup(QStringLiteral("I0ABC"));
        ASSERT_FALSE(e.second);
        EXPECT_EQ(e.first.value("callsign"), "I0ABC");
        EXPECT_EQ(e.first.value("qth"), k.qth);
        EXPECT_EQ(e.first.value("name"), k.nome);
        EXPECT_EQ(e.first.value("country"), k.paese);
    }
}

TEST(QRZ, RinnovoDellaChiave) {
    {
        ServerQRZ s;
        s.lookups = {xml(qrz_errore("Session Timeout")), xml(qrz_callsign("<call>W1AW</call>"))};
        const EsitoLookup e = s.client().lookup(QStringLiteral("W1AW"));
        ASSERT_FALSE(e.second);
        EXPECT_EQ(s.login_fatti, 2);
        EXPECT_EQ(s.lookup_fatti, 2);
    }
    {
        ServerQRZ s;  // a key error twice: returned after one renewal
        s.lookups = {xml(qrz_errore("Invalid session key"))};
        const EsitoLookup e = s.client().lookup(QStringLiteral("W1AW"));
        EXPECT_EQ(e.second.value_or(""), "Invalid session key");
        EXPECT_EQ(s.srv.numero_richieste(), 4);
    }
    {
        ServerQRZ s;  // the new login fails: the first message is returned
        s.logins = {xml(QRZ_CHIAVE), xml(qrz_errore("Username/password incorrect"))};
        s.lookups = {xml(qrz_errore("Session Timeout"))};
        const EsitoLookup e = s.client().lookup(QStringLiteral("W1AW"));
        EXPECT_EQ(e.second.value_or(""), "Session Timeout");
        EXPECT_EQ(s.srv.numero_richieste(), 3);
    }
}

TEST(QRZ, RisposteDiErrore) {
    struct Caso {
        const char* nome;
        Risposta login;
        Risposta lookup;
        QString atteso;
    } casi[] = {
        {"non trovato", xml(QRZ_CHIAVE), xml(qrz_errore("Not found: XX9XX")), LOOKUP_NOT_FOUND},
        {"login errato", xml(qrz_errore(" Username/password incorrect ")), xml(QRZ_CHIAVE),
         "Username/password incorrect"},
        {"login illeggibile", xml("not xml at all"), xml(QRZ_CHIAVE), "Login QRZ fallito (risposta non riconosciuta)"},
        {"errore senza testo", xml(QRZ_CHIAVE), xml(qrz_errore("")), "Errore sconosciuto"},
        {"altro errore", xml(QRZ_CHIAVE), xml(qrz_errore("Subscription required")), "Subscription required"},
        {"HTTP 500", xml(QRZ_CHIAVE), Risposta{500, "Internal Server Error", {}, "oops"}, "HTTP 500: oops"},
        {"HTTP 503 al login", Risposta{503, "Unavailable", {}, "busy"}, xml(QRZ_CHIAVE), "HTTP 503: busy"},
    };
    for (const Caso& k : casi) {
        SCOPED_TRACE(k.nome);
        ServerQRZ s;
        s.logins = {k.login};
        s.lookups = {k.lookup};
        const EsitoLookup e = s.client().lookup(QStringLiteral("XX9XX"));
        EXPECT_EQ(e.second.value_or("<record>"), k.atteso);
        if (e.second) senza_segreti(*e.second);
    }
}

TEST(LookupXml, ValoriEEntita) {
    using namespace lookup_xml;
    EXPECT_EQ(valore_tag("<a><b>x</b><b>y</b></a>", "b", false), "x");
    EXPECT_EQ(valore_tag("<B>x</B>", "b", false), "");
    EXPECT_EQ(valore_tag("<B>x</b>", "b", true), "x");
    EXPECT_EQ(valore_tag("<nameX>no</nameX><name> si </name>", "name", true), "si");
    EXPECT_EQ(valore_tag("<b>unclosed", "b", false), "");
    EXPECT_EQ(decodifica_entita("a &amp;b &lt;&gt; &quot;&apos; &#65;&#x42; &bogus; & c"),
              "a &b <> \"' AB &bogus; & c");
}

TEST(LookupServizi, IndirizziEFabbrica) {
    Impostazioni imp = Impostazioni::object();
    EXPECT_EQ(indirizzo_servizio_lookup(imp, ServizioLookup::HamQTH), HamQTHClient::BASE);
    EXPECT_EQ(indirizzo_servizio_lookup(imp, ServizioLookup::QRZ), QRZClient::BASE);
    imp["hamqth_url"] = " http://127.0.0.1:9/xml.php ";
    imp["qrz_url"] = 5;
    EXPECT_EQ(indirizzo_servizio_lookup(imp, ServizioLookup::HamQTH), "http://127.0.0.1:9/xml.php");
    EXPECT_EQ(indirizzo_servizio_lookup(imp, ServizioLookup::QRZ), QRZClient::BASE);

    installa_client_lookup();
    auto hq = crea_client_lookup(ServizioLookup::HamQTH, QStringLiteral(" u "), QStringLiteral(" p "));
    auto qz = crea_client_lookup(ServizioLookup::QRZ, QStringLiteral("u"), QStringLiteral("p"));
    imposta_fabbrica_lookup({});
    auto* h = dynamic_cast<HamQTHClient*>(hq.get());
    ASSERT_TRUE(h);
    EXPECT_EQ(h->username, "u");
    EXPECT_EQ(h->password, "p");
    EXPECT_TRUE(h->_session.isEmpty());
    EXPECT_TRUE(dynamic_cast<QRZClient*>(qz.get()));
    EXPECT_FALSE(crea_client_lookup(ServizioLookup::QRZ, "u", "p"));
}
