// The LoTW report and eQSL inbox downloads against a loopback server playing
// each service: the requests as sent, the answer rules, every failure text,
// and no login in any text.
#include "net/uploaders.h"
#include "http_server.h"
#include "messaggi_qt.h"

#include <QTcpServer>
#include <gtest/gtest.h>


using namespace zok;
using zok::test::MessaggiQt;
using zok::test::ServerHttpLoopback;
using Richiesta = ServerHttpLoopback::Richiesta;
using Risposta = ServerHttpLoopback::Risposta;

namespace {

const QString UTENTE = QStringLiteral("IK1 ABC");
const QString PASSWORD = QStringLiteral("p@ss w+rd&x");

void senza_segreti(const QString& testo) {
    for (const QString& s : {PASSWORD, QString::fromLatin1(uploaders::codifica_form(PASSWORD)),
                             QString::fromLatin1(QUrl::toPercentEncoding(PASSWORD))})
        EXPECT_FALSE(testo.contains(s)) << testo.toStdString();
}

Risposta testo(const QByteArray& corpo, int stato = 200, const QByteArray& motivo = "OK") {
    return Risposta{stato, motivo, {}, corpo};
}

const QByteArray REPORT =
    "ARRL Logbook of the World Status Report\n<PROGRAMID:4>LoTW\n<APP_LoTW_LASTQSL:19>2026-11-03 10:22:01\n"
    "<eoh>\n<CALL:5>DL1AB<QSL_RCVD:1>Y<eor>\n";

// The port of a server that is gone: connections are refused.
quint16 porta_chiusa() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

}  // namespace

TEST(LotwDownload, RichiestaEsattaEUltimaConferma) {
    ServerHttpLoopback srv([](const Richiesta&) { return testo(REPORT); });
    LotwDownloader d(QStringLiteral(" ") + UTENTE + QStringLiteral(" "), PASSWORD, srv.base() + "/");
    const EsitoDownload e = d.download(" 2026-01-01 ", " ik1abc ", true, "2025-01-01", " ");
    ASSERT_TRUE(e.ok) << e.msg.toStdString();
    EXPECT_EQ(e.msg, QStringLiteral("OK"));
    EXPECT_EQ(e.adif, QString::fromUtf8(REPORT));
    EXPECT_EQ(d.last_qsl, QStringLiteral("2026-11-03"));
    ASSERT_EQ(srv.numero_richieste(), 1);
    const Richiesta r = srv.richieste().first();
    EXPECT_EQ(r.metodo, "GET");
    EXPECT_EQ(r.percorso, "/lotwuser/lotwreport.adi");
    EXPECT_EQ(r.query, "login=IK1+ABC&password=p%40ss+w%2Brd%26x&qso_query=1&qso_qsldetail=yes"
                       "&qso_qslsince=2026-01-01&qso_startdate=2025-01-01&qso_owncall=IK1ABC");
    EXPECT_EQ(r.intestazioni.value("user-agent"), "ADIF-ZOK/2.3");

    // A report without the field keeps the previous date; no filters, no detail.
    const EsitoDownload e2 = d.download();
    EXPECT_TRUE(e2.ok);
    EXPECT_EQ(srv.richieste().last().query, "login=IK1+ABC&password=p%40ss+w%2Brd%26x&qso_query=1");
}

TEST(LotwDownload, RegoleDellaRisposta) {
    struct Caso {
        const char* nome;
        Risposta risposta;
        bool ok;
        QString msg;  // prefix of the message
    };
    const Caso casi[] = {
        {"credenziali", testo("<html>Incorrect USERNAME or password</html>"), false,
         QStringLiteral("Credenziali LoTW non valide o account bloccato.")},
        {"commento errore", testo("<!-- Error: bad -->"), false,
         QStringLiteral("Credenziali LoTW non valide o account bloccato.")},
        {"commento con eoh", testo("<!-- ERROR x --><EOH>"), true, QStringLiteral("OK")},
        {"html", testo("<html><body>Maintenance</body></html>"), false,
         QStringLiteral("Risposta inattesa da LoTW:\n<html><body>Maintenance</body></html>")},
        {"solo eor", testo("<call:3>K1A<EOR>"), true, QStringLiteral("OK")},
        {"stato", testo("secret body", 503, "Service Unavailable"), false,
         QStringLiteral("HTTP 503: Service Unavailable")},
    };
    for (const Caso& c : casi) {
        ServerHttpLoopback srv([&](const Richiesta&) { return c.risposta; });
        LotwDownloader d(UTENTE, PASSWORD, srv.base());
        d.last_qsl = QStringLiteral("2020-01-01");
        const EsitoDownload e = d.download();
        EXPECT_EQ(e.ok, c.ok) << c.nome;
        EXPECT_EQ(e.msg, c.msg) << c.nome;
        if (!e.ok) EXPECT_TRUE(e.adif.isEmpty());
        EXPECT_EQ(d.last_qsl, QStringLiteral("2020-01-01")) << c.nome;
    }
    // The first 300 characters of an unexpected page.
    ServerHttpLoopback lungo([](const Richiesta&) { return testo(QByteArray(400, 'x')); });
    const EsitoDownload e = LotwDownloader(UTENTE, PASSWORD, lungo.base()).download();
    EXPECT_EQ(e.msg, QStringLiteral("Risposta inattesa da LoTW:\n") + QString(300, QLatin1Char('x')));
}

TEST(LotwDownload, FallimentiSenzaSegreti) {
    // A page that echoes the query must not bring the password into the message.
    ServerHttpLoopback eco([](const Richiesta& r) { return testo("<html>" + r.query + "</html>"); });
    const EsitoDownload e1 = LotwDownloader(UTENTE, PASSWORD, eco.base()).download();
    EXPECT_FALSE(e1.ok);
    senza_segreti(e1.msg);

    ServerHttpLoopback lento([](const Richiesta&) {
        Risposta r;
        r.blocca = true;
        return r;
    });
    LotwDownloader d(UTENTE, PASSWORD, lento.base());
    d.timeout_prova_ms = 300;
    const EsitoDownload e2 = d.download();
    EXPECT_FALSE(e2.ok);
    EXPECT_EQ(e2.msg, QStringLiteral("Nessuna risposta da 127.0.0.1: time-out dopo 0.3 s"));

    const EsitoDownload e3 =
        LotwDownloader(UTENTE, PASSWORD, QStringLiteral("http://127.0.0.1:%1").arg(porta_chiusa())).download();
    EXPECT_FALSE(e3.ok);
    EXPECT_EQ(e3.msg, QStringLiteral("Errore di rete: connessione a 127.0.0.1 rifiutata"));
}

namespace {

// An eQSL site: the inbox page from `pagina`, files under /downloadedfiles/.
struct ServerEqsl {
    Risposta pagina;
    Risposta file = testo("<EOH><CALL:5>DL1AB<EOR>");
    ServerHttpLoopback srv{[this](const Richiesta& r) {
        if (r.percorso == "/qslcard/DownloadInBox.cfm") return pagina;
        return file;
    }};
};

Risposta pagina_link(const QByteArray& href) {
    return testo("<html><body>Your ADIF log file has been built. Login again later.<br>"
                 "<A HREF=\"" + href + "\">.ADI file</A></body></html>");
}

}  // namespace

TEST(EqslDownload, DuePassiEQuery) {
    ServerEqsl s;
    s.pagina = pagina_link("../downloadedfiles/x.txt\">no</a><a href=\"/downloadedfiles/IK1ABC.adi");
    EqslDownloader d(UTENTE, PASSWORD, QStringLiteral(" Casa Mia "), s.srv.base());
    const EsitoDownload e = d.download(QStringLiteral(" 20260101 "));
    ASSERT_TRUE(e.ok) << e.msg.toStdString();
    EXPECT_EQ(e.msg, QStringLiteral("OK"));
    EXPECT_EQ(e.adif, QStringLiteral("<EOH><CALL:5>DL1AB<EOR>"));
    const QList<Richiesta> r = s.srv.richieste();
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0].query, "UserName=IK1+ABC&Password=p%40ss+w%2Brd%26x&QTHNickname=Casa+Mia&RcvdSince=20260101");
    EXPECT_EQ(r[0].intestazioni.value("user-agent"), "ADIF-ZOK/2.3");
    EXPECT_EQ(r[1].percorso, "/downloadedfiles/IK1ABC.adi");  // .adi wins over an earlier .txt
    EXPECT_EQ(r[1].intestazioni.value("user-agent"), "ADIF-ZOK/2.3");
    // Without nickname and date both keys are left out.
    EqslDownloader(UTENTE, PASSWORD, {}, s.srv.base()).download();
    EXPECT_EQ(s.srv.richieste()[2].query, "UserName=IK1+ABC&Password=p%40ss+w%2Brd%26x");
}

TEST(EqslDownload, LinkResi) {
    EqslDownloader d(UTENTE, PASSWORD, {}, QStringLiteral("https://eqsl.example/"));
    struct Caso {
        const char* pagina;
        const char* link;
    };
    for (const Caso& c : {
             Caso{"<a href=\"https://cdn.example/f.adi\">", "https://cdn.example/f.adi"},
             Caso{"<a href=\"/downloadedfiles/f.adi\">", "https://eqsl.example/downloadedfiles/f.adi"},
             Caso{"<a  href=\"f.adi\">", "https://eqsl.example/qslcard/f.adi"},
             Caso{"<A HREF=\"../X/FILE.TXT\">", "https://eqsl.example/qslcard/../X/FILE.TXT"},
             Caso{"<a href='f.adi'>", ""},
             Caso{"<abbr href=\"f.adi\">", ""},
         })
        EXPECT_EQ(d.link_adif(QString::fromUtf8(c.pagina)), QString::fromUtf8(c.link)) << c.pagina;
}

TEST(EqslDownload, RegoleDellaRisposta) {
    struct Caso {
        const char* nome;
        Risposta pagina;
        Risposta file;
        bool ok;
        QString msg;
    };
    const Risposta adif = testo("<eor>");
    const Caso casi[] = {
        {"login con errore", testo("<p>Please login</p><b>Error: Password incorrect. Retry</b>"), adif, false,
         QStringLiteral("Error: Password incorrect")},
        {"login senza errore", testo("<p>Please Login</p>"), adif, false,
         QStringLiteral("Credenziali non valide o sessione scaduta.")},
        {"nessun qso", testo("<p>No QSO Found</p>"), adif, true, QStringLiteral("NO_QSO")},
        {"nessun link", testo("<h1>Inbox</h1>\n<p>nothing   here</p>"), adif, false,
         QStringLiteral("Link al file ADIF non trovato nella risposta eQSL.\nInbox nothing here")},
        {"file non adif", pagina_link("f.adi"), testo("<html>oops</html>"), false,
         QStringLiteral("File scaricato non sembra ADIF valido:\n<html>oops</html>")},
        {"stato pagina", testo("x", 500, "Internal Server Error"), adif, false,
         QStringLiteral("HTTP 500: Internal Server Error")},
        {"stato file", pagina_link("f.adi"), testo("x", 404, "Not Found"), false, QStringLiteral("HTTP 404: Not Found")},
    };
    for (const Caso& c : casi) {
        ServerEqsl s;
        s.pagina = c.pagina;
        s.file = c.file;
        const EsitoDownload e = EqslDownloader(UTENTE, PASSWORD, {}, s.srv.base()).download();
        EXPECT_EQ(e.ok, c.ok) << c.nome;
        EXPECT_EQ(e.msg, c.msg) << c.nome;
        EXPECT_TRUE(e.adif.isEmpty()) << c.nome;
    }
}

TEST(EqslDownload, FallimentiSenzaSegreti) {
    ServerEqsl s;
    s.pagina = Risposta{};
    s.pagina.blocca = true;
    EqslDownloader d(UTENTE, PASSWORD, {}, s.srv.base());
    d.timeout_prova_ms = 300;
    EXPECT_EQ(d.download().msg, QStringLiteral("Nessuna risposta da 127.0.0.1: time-out dopo 0.3 s"));
    // A login page that echoes the password in its error sentence.
    ServerEqsl eco;
    eco.pagina = testo("login <b>Error: bad password " + PASSWORD.toUtf8() + "</b>");
    const EsitoDownload e = EqslDownloader(UTENTE, PASSWORD, {}, eco.srv.base()).download();
    EXPECT_FALSE(e.ok);
    senza_segreti(e.msg);
    const EsitoDownload e2 =
        EqslDownloader(UTENTE, PASSWORD, {}, QStringLiteral("http://127.0.0.1:%1").arg(porta_chiusa())).download();
    EXPECT_EQ(e2.msg, QStringLiteral("Errore di rete: connessione a 127.0.0.1 rifiutata"));
}

TEST(IndirizziServizi, PredefinitiEBase) {
    EXPECT_EQ(indirizzo_predefinito_servizio(ServizioOnline::Lotw), QStringLiteral("https://lotw.arrl.org"));
    EXPECT_EQ(LotwDownloader("a", "b", "https://x.example//").URL(),
              QStringLiteral("https://x.example/lotwuser/lotwreport.adi"));
    EXPECT_EQ(EqslDownloader("a", "b", {}, "https://e.example/").INBOX_URL(),
              QStringLiteral("https://e.example/qslcard/DownloadInBox.cfm"));
}

TEST(Download, ConnessioneCadutaERispostaMalformata) {
    struct Caso {
        const char* nome;
        Risposta risposta;
        QString msg;
    };
    Risposta caduta;
    caduta.chiudi = true;
    Risposta rotta;
    rotta.grezza = "NOT HTTP AT ALL\r\n\r\n";
    for (const Caso& c : {Caso{"caduta", caduta, QStringLiteral("Errore di rete: 127.0.0.1 ha chiuso la connessione")},
                          Caso{"malformata", rotta, QString()}}) {
        MessaggiQt messaggi;
        ServerHttpLoopback srv([&](const Richiesta&) { return c.risposta; });
        const EsitoDownload l = LotwDownloader(UTENTE, PASSWORD, srv.base()).download();
        const EsitoDownload e = EqslDownloader(UTENTE, PASSWORD, {}, srv.base()).download();
        for (const EsitoDownload& x : {l, e}) {
            EXPECT_FALSE(x.ok) << c.nome;
            if (!c.msg.isEmpty()) EXPECT_EQ(x.msg, c.msg) << c.nome;
            EXPECT_TRUE(x.msg.startsWith(QStringLiteral("Errore di rete: "))) << x.msg.toStdString();
            senza_segreti(x.msg);
        }
        for (const QString& m : MessaggiQt::visti) senza_segreti(m);
    }
}
