// The upload clients (Cloudlog, Club Log, eQSL, QO-100 DX Club) against a
// loopback server playing each service: byte-exact requests, the answer rules,
// every failure text, and no key or password in any text.
#include "net/uploaders.h"
#include "config.h"
#include "http_server.h"

#include <QTcpServer>
#include <gtest/gtest.h>


using namespace zok;
using zok::test::ServerHttpLoopback;
using Richiesta = ServerHttpLoopback::Richiesta;
using Risposta = ServerHttpLoopback::Risposta;

namespace {

const QString PASSWORD = QStringLiteral("p@ss w+rd&x");
const QString CHIAVE = QStringLiteral("k3y+/ab c");

void senza_segreti(const QString& testo) {
    for (const QString& s : {PASSWORD, CHIAVE}) {
        EXPECT_FALSE(testo.contains(s)) << testo.toStdString();
        EXPECT_FALSE(testo.contains(QString::fromLatin1(uploaders::codifica_form(s)))) << testo.toStdString();
        EXPECT_FALSE(testo.contains(QString::fromLatin1(QUrl::toPercentEncoding(s)))) << testo.toStdString();
    }
}

Risposta testo(const QByteArray& corpo, int stato = 200, const QByteArray& motivo = "OK") {
    return Risposta{stato, motivo, {}, corpo};
}
Risposta bloccata() {
    Risposta r;
    r.blocca = true;
    return r;
}
QString base_chiusa() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return QStringLiteral("http://127.0.0.1:%1").arg(s.serverPort());
}

const QsoRecord QSO{{"call", "DL1AB"}, {"band", "20m"}, {"freq", "14.0740"}, {"name", "Jörg & Co"}};

}  // namespace

// ---- Cloudlog ---------------------------------------------------------------

namespace {

struct ServerCloudlog {
    Risposta auth = testo("<auth><status>Valid</status><rights>rw</rights></auth>");
    Risposta stazioni = testo(R"([{"station_id":"1","station_profile_name":"Casa"},{"station_id":7}])");
    Risposta qso = testo(R"({"status":"created","type":"adif","imported_count":1})");
    ServerHttpLoopback srv{[this](const Richiesta& r) {
        if (r.percorso.startsWith("/cl/index.php/api/auth/")) return auth;
        if (r.percorso.startsWith("/cl/index.php/api/station_info/")) return stazioni;
        return qso;
    }};
    CloudlogUploader client(const QString& stazione = QStringLiteral("7")) {
        return CloudlogUploader(srv.base() + "/cl/", QStringLiteral(" ") + CHIAVE, stazione);
    }
};

}  // namespace

TEST(Cloudlog, TestDiConnessioneSoloLettura) {
    ServerCloudlog s;
    EsitoServizio e = s.client().test_connection();
    EXPECT_TRUE(e.ok) << e.msg.toStdString();
    EXPECT_EQ(e.msg, QStringLiteral("OK"));
    const QList<Richiesta> r = s.srv.richieste();
    ASSERT_EQ(r.size(), 2);
    const QByteArray chiave = QUrl::toPercentEncoding(CHIAVE);
    EXPECT_EQ(r[0].metodo, "GET");
    EXPECT_EQ(r[0].percorso, "/cl/index.php/api/auth/" + chiave);
    EXPECT_EQ(r[1].metodo, "GET");
    EXPECT_EQ(r[1].percorso, "/cl/index.php/api/station_info/" + chiave);
    for (const Richiesta& x : r) EXPECT_NE(x.metodo, "POST");  // nothing is written into the log under test
}

TEST(Cloudlog, TestDiConnessioneFallimenti) {
    struct Caso {
        const char* nome;
        std::optional<Risposta> auth, stazioni;
        QString stazione;
        QString msg;
    };
    const Caso casi[] = {
        {"chiave sconosciuta", testo("<auth><message>Key Invalid - either not found or disabled</message></auth>"),
         {}, "7", QStringLiteral("Key Invalid - either not found or disabled")},
        {"sola lettura", testo("<auth><status>Valid</status><rights>r</rights></auth>"), {}, "7",
         T("cl_test_sola_lettura")},
        {"stazione assente", {}, {}, "9", T("cl_test_stazione_assente", {{"id", "9"}})},
        {"stazioni errore", {}, testo(R"({"status":"failed","reason":"missing api key"})", 401, "Unauthorized"), "7",
         QStringLiteral("missing api key")},
        {"stazioni errore senza json", {}, testo("<html>x</html>", 403, "Forbidden"), "7",
         QStringLiteral("HTTP 403: Forbidden")},
        {"stazioni non json", {}, testo("<html>x</html>"), "7",
         QStringLiteral("Risposta non valida da 127.0.0.1: JSON atteso")},
        {"auth stato", testo("", 404, "Not Found"), {}, "7", QStringLiteral("HTTP 404: Not Found")},
    };
    for (const Caso& c : casi) {
        ServerCloudlog s;
        if (c.auth) s.auth = *c.auth;
        if (c.stazioni) s.stazioni = *c.stazioni;
        const EsitoServizio e = s.client(c.stazione).test_connection();
        EXPECT_FALSE(e.ok) << c.nome;
        EXPECT_EQ(e.msg, c.msg) << c.nome;
        senza_segreti(e.msg);
    }
    CloudlogUploader lontano(base_chiusa(), CHIAVE, "7");
    const EsitoServizio e = lontano.test_connection();
    EXPECT_FALSE(e.ok);
    EXPECT_EQ(e.msg, QStringLiteral("Errore di rete: connessione a 127.0.0.1 rifiutata"));
}

TEST(Cloudlog, UploadRichiestaERegole) {
    ServerCloudlog s;
    const UploadResult u = s.client().upload_qso(QSO);
    EXPECT_TRUE(u.ok);
    EXPECT_FALSE(u.dup);
    EXPECT_EQ(u.msg, QStringLiteral("ok"));
    const Richiesta r = s.srv.richieste().last();
    EXPECT_EQ(r.metodo, "POST");
    EXPECT_EQ(r.percorso, "/cl/index.php/api/qso");
    EXPECT_EQ(r.intestazioni.value("content-type"), "application/json");
    EXPECT_EQ(r.corpo, "{\"key\":\"k3y+/ab c\",\"station_profile_id\":\"7\",\"type\":\"adif\","
                       "\"string\":\"<CALL:5>DL1AB<BAND:3>20m<FREQ:6>14.074<NAME:10>Jrg and Co<eor>\"}");

    struct Caso {
        const char* nome;
        Risposta risposta;
        bool ok, dup;
        QString msg;
    };
    const Caso casi[] = {
        {"duplicato", testo(R"({"status":"created","imported_count":0})"), true, true, QStringLiteral("duplicato")},
        {"duplicato contato", testo(R"({"status":"created","imported_count":0,"adif_errors":0,"adif_duplicates":1,)"
                                    R"("messages":["Duplicate for DL1AB"]})", 201, "Created"),
         true, true, QStringLiteral("duplicato")},
        // Nothing imported because of an error: a failure in Cloudlog's words, not a duplicate.
        {"errore di importazione",
         testo(R"({"status":"created","imported_count":0,"adif_errors":1,"adif_duplicates":0,)"
               R"("messages":["Wrong station callsign <b>IK1ABC</b>"]})", 201, "Created"),
         false, false, QStringLiteral("['Wrong station callsign <b>IK1ABC</b>']")},
        {"errore senza conteggi", testo(R"({"status":"created","imported_count":0,"messages":["Date invalid"]})", 201),
         false, false, QStringLiteral("['Date invalid']")},
        {"errore senza messaggi", testo(R"({"status":"created","imported_count":0,"adif_errors":2})", 201), false,
         false, QStringLiteral("QSO non importato da Cloudlog (errore ADIF)")},
        {"senza conteggio", testo(R"({"status":"created"})"), true, false, QStringLiteral("ok")},
        {"messaggi", testo(R"({"status":"abort","messages":["Dupe","Bad"],"reason":"r"})"), false, false,
         QStringLiteral("['Dupe', 'Bad']")},
        {"reason", testo(R"({"status":"failed","messages":[],"reason":"station id wrong"})"), false, false,
         QStringLiteral("station id wrong")},
        {"nulla", testo(R"({"status":"failed"})"), false, false, QStringLiteral("errore sconosciuto")},
        {"500", testo("{\"reason\":\"x\"}", 500, "Internal Server Error"), false, false,
         QStringLiteral("HTTP 500 — Parser ADIF Cloudlog in errore (carattere speciale nel QSO?)")},
        {"401 json", testo(R"({"status":"failed","reason":"wrong key"})", 401, "Unauthorized"), false, false,
         QStringLiteral("wrong key")},
        {"401 json senza reason", testo(R"({"status":"failed"})", 401, "Unauthorized"), false, false,
         QStringLiteral("HTTP 401: Unauthorized")},
        {"404 html", testo("<html>no</html>", 404, "Not Found"), false, false, QStringLiteral("HTTP 404: Not Found")},
        {"non json", testo("<html>ok</html>"), false, false,
         QStringLiteral("Risposta non valida da 127.0.0.1: JSON atteso")},
        {"utf8 rotto", testo("{\"status\":\"created\",\"x\":\"\xff\"}"), false, false,
         QStringLiteral("Risposta non valida da 127.0.0.1: JSON atteso")},
        {"eco chiave", testo(("{\"status\":\"failed\",\"reason\":\"bad key " + CHIAVE + "\"}").toUtf8()), false,
         false, QStringLiteral("bad key ***")},
    };
    for (const Caso& c : casi) {
        s.qso = c.risposta;
        const UploadResult x = s.client().upload_qso(QSO);
        EXPECT_EQ(x.ok, c.ok) << c.nome;
        EXPECT_EQ(x.dup, c.dup) << c.nome;
        EXPECT_EQ(x.msg, c.msg) << c.nome;
    }
    s.qso = bloccata();
    CloudlogUploader lento = s.client();
    lento.timeout_prova_ms = 300;
    EXPECT_EQ(lento.upload_qso(QSO).msg, QStringLiteral("Nessuna risposta da 127.0.0.1: time-out dopo 0.3 s"));
}

TEST(Cloudlog, TestDiConnessioneCheFallisceSoloPerLaChiave) {
    // The station list may hold the id as a number.
    ServerCloudlog s;
    s.stazioni = testo(R"([{"station_id":7,"station_callsign":"IK1ABC"}])");
    EXPECT_TRUE(s.client("7").test_connection().ok);
    EXPECT_TRUE(s.client(" 7 ").test_connection().ok);
}

// ---- Club Log ---------------------------------------------------------------

TEST(Clublog, TempoRealeRichiestaERegole) {
    Risposta risposta = testo("OK");
    ServerHttpLoopback srv([&](const Richiesta&) { return risposta; });
    ClublogUploader c(" me@x.org ", PASSWORD, " ik1abc ", CHIAVE, srv.base());
    struct Caso {
        const char* corpo;
        bool ok, dup;
        const char* msg;
    };
    for (const Caso& x : {Caso{"  QSO OK  ", true, false, "QSO OK"},
                          Caso{"qso duplicate ... QSO OK", true, true, "qso duplicate ... QSO OK"},
                          Caso{"qso modified", true, false, "qso modified"},
                          Caso{"   ", false, false, "Risposta non riconosciuta"},
                          Caso{"Login rejected", false, false, "Login rejected"}}) {
        risposta = testo(x.corpo);
        const UploadResult u = c.upload_qso_realtime(QSO);
        EXPECT_EQ(u.ok, x.ok) << x.corpo;
        EXPECT_EQ(u.dup, x.dup) << x.corpo;
        EXPECT_EQ(u.msg, QString::fromUtf8(x.msg)) << x.corpo;
    }
    const Richiesta r = srv.richieste().first();
    EXPECT_EQ(r.metodo, "POST");
    EXPECT_EQ(r.percorso, "/realtime.php");
    EXPECT_EQ(r.intestazioni.value("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(r.corpo, "email=me%40x.org&password=p%40ss+w%2Brd%26x&callsign=IK1ABC"
                       "&adif=%3CCALL%3A5%3EDL1AB%3CBAND%3A3%3E20m%3CFREQ%3A6%3E14.074%3CNAME%3A10%3EJrg+and+Co%3Ceor%3E"
                       "&api=k3y%2B%2Fab+c");
    // The API key goes out also when empty.
    ClublogUploader senza("a@b", "p", "K1A", "", srv.base());
    senza.upload_qso_realtime(QsoRecord{});
    EXPECT_TRUE(srv.richieste().last().corpo.endsWith("&adif=%3Ceor%3E&api="));

    risposta = testo("Invalid password p@ss w+rd&x\n", 403, "Forbidden");
    const UploadResult u = c.upload_qso_realtime(QSO);
    EXPECT_FALSE(u.ok);
    EXPECT_EQ(u.msg, QStringLiteral("HTTP 403: Invalid password ***\n"));
}

TEST(Clublog, CaricamentoInBlocco) {
    Risposta risposta = testo("  Upload accepted  ");
    ServerHttpLoopback srv([&](const Richiesta&) { return risposta; });
    ClublogUploader c("me@x.org", PASSWORD, "ik1abc", "", srv.base() + "/");
    const QString adif = testo_upload_adif({nuovo_qso({{"call", "DL1AB"}, {"name", "Jörg"}})});
    EsitoServizio e = c.upload_bulk_adif(adif);
    EXPECT_TRUE(e.ok);
    EXPECT_EQ(e.msg, QStringLiteral("Upload accepted"));
    const Richiesta r = srv.richieste().first();
    EXPECT_EQ(r.percorso, "/putlogs.php");
    EXPECT_EQ(r.intestazioni.value("content-type"), "multipart/form-data; boundary=----VIRARIZBoundary7d8f1a2c");
    const QByteArray b = "------VIRARIZBoundary7d8f1a2c\r\n";
    EXPECT_EQ(r.corpo, b + "Content-Disposition: form-data; name=\"email\"\r\n\r\nme@x.org\r\n" + b +
                           "Content-Disposition: form-data; name=\"password\"\r\n\r\np@ss w+rd&x\r\n" + b +
                           "Content-Disposition: form-data; name=\"callsign\"\r\n\r\nIK1ABC\r\n" + b +
                           "Content-Disposition: form-data; name=\"api\"\r\n\r\n\r\n" + b +
                           "Content-Disposition: form-data; name=\"file\"; filename=\"adif_zok_export.adi\"\r\n"
                           "Content-Type: application/octet-stream\r\n\r\n" +
                           adif.toUtf8() + "\r\n------VIRARIZBoundary7d8f1a2c--\r\n");
    risposta = testo("");
    EXPECT_EQ(c.upload_bulk_adif(adif).msg, QStringLiteral("Upload completato (nessun messaggio dal server)."));
    risposta = testo("Bad login", 403, "Forbidden");
    e = c.upload_bulk_adif(adif);
    EXPECT_FALSE(e.ok);
    EXPECT_EQ(e.msg, QStringLiteral("HTTP 403: Bad login"));

    // A password holding a line break is refused before anything is sent.
    const int prima = srv.numero_richieste();
    ClublogUploader rotto("me@x.org", "pa\nss", "K1A", "", srv.base());
    e = rotto.upload_bulk_adif(adif);
    EXPECT_FALSE(e.ok);
    EXPECT_TRUE(e.msg.contains(QStringLiteral("password"))) << e.msg.toStdString();
    EXPECT_FALSE(e.msg.contains(QStringLiteral("pa\nss")));
    EXPECT_EQ(srv.numero_richieste(), prima);
}

// ---- eQSL import --------------------------------------------------------------

TEST(EqslUpload, RichiestaEsatta) {
    ServerHttpLoopback srv([](const Richiesta&) { return testo("<p>Result: 1 out of 1 records added</p>"); });
    EqslUploader c(" IK1ABC ", PASSWORD, " Casa ", srv.base());
    const EsitoImportEqsl e = c.upload_adif("<EOH>\n<CALL:5>DL1AB <EOR>");
    EXPECT_TRUE(e.ok);
    EXPECT_EQ(e.msg, QStringLiteral("Result: 1 out of 1 records added"));
    const Richiesta r = srv.richieste().first();
    EXPECT_EQ(r.percorso, "/qslcard/ImportADIF.cfm");
    EXPECT_EQ(r.intestazioni.value("content-type"), "multipart/form-data; boundary=----VIRARIZBoundaryEQSL9b3c");
    const QByteArray b = "------VIRARIZBoundaryEQSL9b3c\r\n";
    EXPECT_EQ(r.corpo, b + "Content-Disposition: form-data; name=\"EQSL_USER\"\r\n\r\nIK1ABC\r\n" + b +
                           "Content-Disposition: form-data; name=\"EQSL_PSWD\"\r\n\r\np@ss w+rd&x\r\n" + b +
                           "Content-Disposition: form-data; name=\"QTHNickname\"\r\n\r\nCasa\r\n" + b +
                           "Content-Disposition: form-data; name=\"Filename\"; filename=\"adif_zok_export.adi\"\r\n"
                           "Content-Type: application/octet-stream\r\n\r\n<EOH>\n<CALL:5>DL1AB <EOR>\r\n"
                           "------VIRARIZBoundaryEQSL9b3c--\r\n");
    EqslUploader senza("IK1ABC", "x", "", srv.base());
    senza.upload_adif("<EOR>");
    EXPECT_FALSE(srv.richieste().last().corpo.contains("QTHNickname"));
}

TEST(EqslUpload, LetturaDellaPagina) {
    struct Caso {
        const char* nome;
        QString pagina;
        bool ok;
        std::optional<int> added, total;
        QString msg;
    };
    const Caso casi[] = {
        {"zero su zero", "<b>Result:</b> 0 out of 0 records added", true, 0, 0,
         "Result: 0 out of 0 records added"},
        {"zero su cinque", "Result: 0  out of 5 records   added<br>Error: no date. Error: no call.", false, 0, 5,
         "Result: 0 out of 5 records added\nError: no date.\nError: no call."},
        {"senza spazi", "RESULT:3OUT OF4RECORDADDED", true, 3, 4, "Result: 3 out of 4 records added"},
        {"cautela", "<p>Caution: duplicate QSO.</p> Result: 2 out of 3 records added", true, 2, 3,
         "Result: 2 out of 3 records added\nCaution: duplicate QSO.  (non bloccante)"},
        {"bad", "Bad Band/Mode: 60m JT9 unknown. Other", false, {}, {}, "Bad Band/Mode: 60m JT9 unknown."},
        // Only a Result line tells that the import ran: anything else is a failure.
        {"solo cautela", "Caution: old date.", false, {}, {}, "Caution: old date.  (non bloccante)"},
        {"niente", "<html><body><h1>Thanks</h1>\n\n<p>Done</p></body></html>", false, {}, {},
         "Nessun esito nella risposta di eQSL:\nThanks Done"},
        {"vuota", "<html><body>\r\n</body></html>", false, {}, {},
         "Nessun esito nella risposta di eQSL: la pagina è vuota."},
        // eQSL's own pages: the refusal of a wrong login has no full stop.
        {"login rifiutato",
         "\r\n<!-- Reply form eQSL.cc ADIF Real-time Interface -->\r\n<HTML>\r\n<HEAD></HEAD>\r\n<BODY>\r\n"
         "Error: No match on eQSL_User/eQSL_Pswd<BR>\r\n</BODY>\r\n</HTML>\r\n",
         false, {}, {}, "Error: No match on eQSL_User/eQSL_Pswd"},
        {"doppione",
         "<!-- Reply form eQSL.cc ADIF Real-time Interface -->\r\n<HTML><BODY>\r\n  Result: 0 out of 1 records added<BR>"
         "\r\nWarning: Y=2024 M=01 D=16 LZ0TEST 20M FT8 Bad record: Duplicate<BR>\r\n</BODY></HTML>",
         false, 0, 1, "Result: 0 out of 1 records added\nWarning: Y=2024 M=01 D=16 LZ0TEST 20M FT8 Bad record: Duplicate"},
        {"accettato con informazione",
         "<!-- Reply form eQSL.cc ADIF Real-time Interface -->\r\n<HTML>\r\n<BODY>\r\n  Result: 1 out of 1 records "
         "added<BR>\r\n  \r\n  Information: From: lz2hv To: LZ0TEST Date: 20240116<BR> \r\n</BODY>\r\n</HTML>\r\n",
         true, 1, 1, "Result: 1 out of 1 records added"},
        {"parziale, poi un errore",
         "Result: 2 out of 3 records added<BR>Error: Record 3 - Missing QSO_DATE<BR>Warning: Y=2024 Bad Mode: XYZ<BR>",
         false, 2, 3,
         "Result: 2 out of 3 records added\nError: Record 3 - Missing QSO_DATE\nWarning: Y=2024 Bad Mode: XYZ"},
        {"due righe su una", "Result: 1 out of 2 records added Warning: Y=2024 M=01 D=02 K1A Bad record: Duplicate",
         true, 1, 2, "Result: 1 out of 2 records added\nWarning: Y=2024 M=01 D=02 K1A Bad record: Duplicate"},
    };
    for (const Caso& c : casi) {
        const EsitoImportEqsl e = EqslUploader::leggi_risposta(c.pagina);
        EXPECT_EQ(e.ok, c.ok) << c.nome;
        EXPECT_EQ(e.added, c.added) << c.nome;
        EXPECT_EQ(e.total, c.total) << c.nome;
        EXPECT_EQ(e.msg, c.msg) << c.nome;
    }
    EXPECT_EQ(EqslUploader::leggi_risposta(QString(500, QLatin1Char('y'))).msg,
              QStringLiteral("Nessun esito nella risposta di eQSL:\n") + QString(400, QLatin1Char('y')));
}

TEST(EqslUpload, Fallimenti) {
    Risposta risposta = testo("denied for p@ss w+rd&x", 500, "Internal Server Error");
    ServerHttpLoopback srv([&](const Richiesta&) { return risposta; });
    EqslUploader c("IK1ABC", PASSWORD, "", srv.base());
    EsitoImportEqsl e = c.upload_adif("<EOR>");
    EXPECT_FALSE(e.ok);
    EXPECT_EQ(e.msg, QStringLiteral("HTTP 500: denied for ***"));
    EXPECT_FALSE(e.added.has_value());
    risposta = bloccata();
    c.timeout_prova_ms = 300;
    e = c.upload_adif("<EOR>");
    EXPECT_EQ(e.msg, QStringLiteral("Nessuna risposta da 127.0.0.1: time-out dopo 0.3 s"));
    EqslUploader rotto("IK1ABC", PASSWORD, "Casa\r\nX", srv.base());
    const int prima = srv.numero_richieste();
    e = rotto.upload_adif("<EOR>");
    EXPECT_FALSE(e.ok);
    EXPECT_TRUE(e.msg.contains(QStringLiteral("QTHNickname")));
    EXPECT_EQ(srv.numero_richieste(), prima);
    // ADIF text that holds the boundary cannot be framed either.
    e = c.upload_adif(QStringLiteral("<COMMENT:27>----VIRARIZBoundaryEQSL9b3c <EOR>"));
    EXPECT_FALSE(e.ok);
    EXPECT_EQ(srv.numero_richieste(), prima);
}

// ---- QO-100 DX Club ------------------------------------------------------------

TEST(QO100, Filtro) {
    const QsoList qsos{nuovo_qso({{"call", "A"}, {"prop_mode", "sat"}, {"sat_name", "AO-91"}}),
                       nuovo_qso({{"call", "B"}, {"sat_name", "qo100"}}),
                       nuovo_qso({{"call", "C"}, {"prop_mode", "EME"}}),
                       nuovo_qso({{"call", "D"}, {"sat_name", "Es'hail-2 QO-100"}}),
                       nuovo_qso({{"call", "E"}})};
    QStringList calls;
    for (const QsoPtr& q : QO100Uploader::_filtra_qo100(qsos)) calls << q->get(u"call");
    EXPECT_EQ(calls, (QStringList{"A", "B", "D"}));
}

TEST(QO100, RichiestaERegole) {
    Risposta risposta = testo("  {\"ok\":true}  ", 201, "Created");
    ServerHttpLoopback srv([&](const Richiesta&) { return risposta; });
    QO100Uploader c(QStringLiteral(" ") + "KEY123", " ik1abc ", " jn45ab ", srv.base());
    EsitoServizio e = c.upload_qso(QsoRecord{{"qso_date", " 20261224 "}, {"time_on", "1200"}, {"call", "dl1ab "},
                                             {"mode", "ft8"}, {"band", "13CM"}, {"prop_mode", "sat"},
                                             {"submode", "usb"}, {"gridsquare", "jo62"}, {"rst_sent", "-10"},
                                             {"comment", "Grazie è"}});
    EXPECT_TRUE(e.ok);
    EXPECT_EQ(e.msg, QStringLiteral("{\"ok\":true}"));
    const Richiesta r = srv.richieste().first();
    EXPECT_EQ(r.metodo, "POST");
    EXPECT_EQ(r.percorso, "/api/qso");
    EXPECT_EQ(r.intestazioni.value("x-api-key"), "KEY123");
    EXPECT_EQ(r.intestazioni.value("user-agent"), "ADIF-ZOK/2.3");
    EXPECT_EQ(r.intestazioni.value("content-type"), "application/json");
    EXPECT_EQ(r.corpo, "{\"QSO_DATE\":\"20261224\",\"TIME_ON\":\"1200\",\"STATION_CALLSIGN\":\"IK1ABC\","
                       "\"CALL\":\"DL1AB\",\"MODE\":\"FT8\",\"BAND\":\"13cm\",\"SAT_NAME\":\"QO-100\","
                       "\"PROP_MODE\":\"SAT\",\"SUBMODE\":\"USB\",\"VUCC_GRIDS\":\"JO62\",\"GRIDSQUARE\":\"JO62\","
                       "\"MY_GRIDSQUARE\":\"JN45AB\",\"MY_VUCC_GRIDS\":\"JN45AB\",\"RST_SENT\":\"-10\","
                       "\"COMMENT\":\"Grazie \\u00e8\"}");
    // Another satellite keeps its name; no grid, no own locator, nothing optional.
    QO100Uploader senza("KEY123", "IK1ABC", "", srv.base());
    risposta = testo("", 200, "OK");
    e = senza.upload_qso(QsoRecord{{"call", "K1A"}, {"sat_name", "ao-91"}});
    EXPECT_EQ(e.msg, QStringLiteral("HTTP 200 OK"));
    EXPECT_EQ(srv.richieste().last().corpo,
              "{\"QSO_DATE\":\"\",\"TIME_ON\":\"\",\"STATION_CALLSIGN\":\"IK1ABC\",\"CALL\":\"K1A\",\"MODE\":\"\","
              "\"BAND\":\"\",\"SAT_NAME\":\"AO-91\",\"PROP_MODE\":\"SAT\"}");
    risposta = testo("  invalid key KEY123 ", 401, "Unauthorized");
    e = senza.upload_qso(QsoRecord{});
    EXPECT_FALSE(e.ok);
    EXPECT_EQ(e.msg, QStringLiteral("HTTP 401: invalid key ***"));
    QO100Uploader lontano("KEY123", "IK1ABC", "", base_chiusa());
    EXPECT_EQ(lontano.upload_qso(QsoRecord{}).msg, QStringLiteral("Errore di rete: connessione a 127.0.0.1 rifiutata"));
}
