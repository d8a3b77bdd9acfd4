// The upload windows against a loopback server playing each service (and a
// fake tqsl): per-QSO loops, log lines, summaries, pauses, cancel, and the
// log left exactly as it was.
#include "config.h"
#include "gui/dialogs/online_dialogs_upload.h"
#include "gui/main_window.h"
#include "gui/main_window_online.h"
#include "net/uploaders.h"
#include "utils/lavori.h"

#include "ambiente_finestra.h"
#include "attendi.h"
#include "http_server.h"
#include "qso_util.h"
#include "xvfb.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>

using namespace zok;
using zok::test::ServerHttpLoopback;
using Richiesta = ServerHttpLoopback::Richiesta;
using RispostaHttp_ = ServerHttpLoopback::Risposta;

namespace {

const QString CHIAVE = QStringLiteral("cl-SEGRETA-123");
const QString PASSWORD = QStringLiteral("pw&SEGRETA+1");

QsoPtr qso(const QString& call, const char* data = "20240301") {
    auto q = std::make_shared<QsoRecord>();
    q->set(u"call", call);
    q->set(u"qso_date", QString::fromLatin1(data));
    q->set(u"time_on", QStringLiteral("1200"));
    q->set(u"band", QStringLiteral("20m"));
    q->set(u"mode", QStringLiteral("SSB"));
    return q;
}

RispostaHttp_ json(const QByteArray& corpo, int stato = 200) {
    return RispostaHttp_{stato, stato == 200 ? QByteArray("OK") : QByteArray("Error"),
                         {{"Content-Type", "application/json"}}, corpo};
}

// The call of a Cloudlog or Club Log request (the one-record form holds it).
QString call_di(const Richiesta& r) {
    QByteArray b = r.corpo;
    if (b.startsWith("email=")) b = QByteArray::fromPercentEncoding(b.replace('+', ' '));
    const QRegularExpression re(QStringLiteral("<call:\\d+>([A-Z0-9/]+)"), QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(QString::fromUtf8(b));
    return m.hasMatch() ? m.captured(1) : QString();
}

struct Banco {
    test::AmbienteFinestra amb;
    BrannocApp& app = amb.app;
    QList<QsoPtr> originali;
    QList<std::vector<std::pair<QString, QString>>> campi_prima;
    explicit Banco(const QStringList& calls) {
        for (const QString& c : calls) app.qsos_caricati << qso(c);
        app._aggiorna_tree();
        originali = app.qsos_caricati;
        for (const QsoPtr& q : originali) campi_prima << q->coppie();
    }
    void salva_profilo(const ProfileRecord& profilo) {
        Profili p = Profili::object();
        p["Casa"] = profilo;
        ASSERT_TRUE(amb.usa_profili(p, QStringLiteral("Casa")));
    }
    // Uploads never change the log, its mark or the queue.
    void log_intatto(int coda = 0) {
        EXPECT_EQ(app.qsos_caricati, originali);
        for (int i = 0; i < originali.size(); ++i) EXPECT_EQ(originali[i]->coppie(), campi_prima[i]);
        EXPECT_FALSE(app._log_modificato);
        EXPECT_EQ(app._qsos_da_selezione().size(), coda);
    }
    QStringList righe_log(FinestraUpload* d) { return d->log_box->toPlainText().split(u'\n', Qt::SkipEmptyParts); }
    // No secret in any box.
    void senza_segreti() {
        for (const test::Domanda& d : amb.prompt.domande)
            for (const QString& s : {CHIAVE, PASSWORD, QStringLiteral("SEGRETA")})
                EXPECT_FALSE(d.testo.contains(s)) << d.testo.toStdString();
    }
};

// A Cloudlog server: the answer for each call from `risposte` (default
// created), the connection test from `auth` and `stazioni`.
struct ServerCloudlog {
    QHash<QString, RispostaHttp_> risposte;
    QByteArray auth = "<auth><status>Valid</status><rights>rw</rights></auth>";
    QByteArray stazioni = R"([{"station_id":"7","station_profile_name":"Casa","station_callsign":"IU0ABC"}])";
    std::atomic<int> blocca_a{0};  // the n-th upload waits for `sblocca`
    std::atomic<bool> sblocca{false};
    std::atomic<int> upload_visti{0};
    ServerHttpLoopback srv{[this](const Richiesta& r) {
        if (r.percorso.contains("/api/auth/")) return RispostaHttp_{200, "OK", {{"Content-Type", "text/xml"}}, auth};
        if (r.percorso.contains("/api/station_info/")) return json(stazioni);
        const int n = ++upload_visti;
        if (n == blocca_a)
            for (int i = 0; i < 1000 && !sblocca; ++i) QThread::msleep(5);
        return risposte.value(call_di(r), json(R"({"status":"created"})"));
    }};
};

// Every pause, with the number of requests the server had seen then and the
// boxes shown so far.
struct Pause {
    QList<int> ms, richieste, riquadri;
    void installa(FinestraUpload* d, const ServerHttpLoopback& srv, const test::PrompterFinto& p) {
        d->pausa = [this, &srv, &p](int m, std::function<void()> poi) {
            ms << m;
            richieste << srv.numero_richieste();
            riquadri << int(p.domande.size());
            poi();
        };
    }
};

}  // namespace

TEST(UploadOnline, CloudlogConteggiRigheERiepilogoDiAvvisoConErrori) {
    ServerCloudlog s;
    s.risposte[QStringLiteral("DL1DUP")] = json(R"({"status":"created","imported_count":0})");
    s.risposte[QStringLiteral("F5BAD")] = json(R"({"status":"failed","messages":["Bad ADIF"]})");
    Banco b({QStringLiteral("ik0aaa"), QStringLiteral("DL1DUP"), QStringLiteral("F5BAD")});
    b.salva_profilo({{"cloudlog_url", (s.srv.base() + "/").toStdString()},
                     {"cloudlog_api_key", CHIAVE.toStdString()},
                     {"cloudlog_station", "7"}});
    b.app.apri_cloudlog_upload();
    auto* d = b.app.findChild<CloudlogUploadDialog*>();
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(d->scope_tutti->text(), T("cl_scope_tutti", {{"n", 3}}));
    EXPECT_FALSE(d->scope_coda->isEnabled());  // an empty queue
    d->btn_carica->click();
    ASSERT_TRUE(test::attendi_fine(d));
    EXPECT_EQ(s.upload_visti, 3);
    EXPECT_EQ(b.righe_log(d), (QStringList{QStringLiteral("✓ IK0AAA — caricato"),
                                           QStringLiteral("⊘ DL1DUP — duplicato, scartato da Cloudlog"),
                                           QStringLiteral("✗ F5BAD — ERRORE: ['Bad ADIF']")}));
    EXPECT_TRUE(d->btn_carica->isEnabled());
    ASSERT_EQ(b.amb.prompt.domande.size(), 1);
    const test::Domanda& r = b.amb.prompt.domande[0];
    EXPECT_EQ(r.tipo, QStringLiteral("avviso"));  // not "Successo" after a failure
    EXPECT_EQ(r.testo, T("cl_riepilogo", {{"ok", 1}, {"dup", 1}, {"err", 1}}) + QStringLiteral("\n\n") +
                           T("cl_dettaglio_errori") + QStringLiteral("\nF5BAD: ['Bad ADIF']"));
    test::salva_png(d, "cloudlog_upload.png");
    b.log_intatto();
    b.senza_segreti();
    d->close();
}

TEST(UploadOnline, CloudlogTuttiDuplicatiEDodiciErrori) {
    {
        ServerCloudlog s;
        QStringList calls;
        for (int i = 0; i < 3; ++i) {
            calls << QStringLiteral("DL%1DUP").arg(i);
            s.risposte[calls.last()] = json(R"({"status":"created","imported_count":0})");
        }
        Banco b(calls);
        CloudlogUploadDialog d(&b.app, &b.app.qsos_caricati, {}, s.srv.base(), CHIAVE, QStringLiteral("7"));
        d.btn_carica->click();
        ASSERT_TRUE(test::attendi_fine(&d));
        ASSERT_EQ(b.amb.prompt.domande.size(), 1);
        EXPECT_EQ(b.amb.prompt.domande[0].tipo, QStringLiteral("info"));
        EXPECT_EQ(b.amb.prompt.domande[0].titolo, T("successo"));
        EXPECT_EQ(b.amb.prompt.domande[0].testo, T("cl_riepilogo", {{"ok", 0}, {"dup", 3}, {"err", 0}}));
    }
    {
        ServerCloudlog s;
        QStringList calls;
        for (int i = 0; i < 12; ++i) {
            calls << QStringLiteral("F%1BAD").arg(i);
            s.risposte[calls.last()] = json(R"({"status":"failed","reason":"no"})");
        }
        Banco b(calls);
        CloudlogUploadDialog d(&b.app, &b.app.qsos_caricati, {}, s.srv.base(), CHIAVE, QStringLiteral("7"));
        d.btn_carica->click();
        ASSERT_TRUE(test::attendi_fine(&d));
        ASSERT_EQ(b.amb.prompt.domande.size(), 1);
        const QString t = b.amb.prompt.domande[0].testo;
        EXPECT_TRUE(t.contains(QStringLiteral("F9BAD: no")));
        EXPECT_FALSE(t.contains(QStringLiteral("F10BAD")));  // the first 10 only
        EXPECT_EQ(t.count(QStringLiteral(": no")), 10);
    }
}

TEST(UploadOnline, CloudlogScopeCodaEListaVuota) {
    ServerCloudlog s;
    Banco b({QStringLiteral("IK0AAA"), QStringLiteral("IK0BBB"), QStringLiteral("IK0CCC")});
    b.app._aggiungi_coda_export(b.app.qsos_caricati[2]);
    CloudlogUploadDialog d(&b.app, &b.app.qsos_caricati, b.app._qsos_da_selezione(), s.srv.base(), CHIAVE,
                           QStringLiteral("7"));
    EXPECT_TRUE(d.scope_coda->isEnabled());
    EXPECT_EQ(d.scope_coda->text(), T("cl_scope_coda", {{"n", 1}}));
    d.scope_coda->setChecked(true);
    d.btn_carica->click();
    ASSERT_TRUE(test::attendi_fine(&d));
    EXPECT_EQ(s.upload_visti, 1);
    EXPECT_EQ(b.righe_log(&d), QStringList{QStringLiteral("✓ IK0CCC — caricato")});
    b.log_intatto(1);
    // The active list read when the upload starts: emptied, nothing to send.
    QsoList vuota;
    CloudlogUploadDialog v(&b.app, &vuota, {}, s.srv.base(), CHIAVE, QStringLiteral("7"));
    v.btn_carica->click();
    ASSERT_TRUE(test::attendi_fine(&v));
    ASSERT_EQ(b.amb.prompt.domande.size(), 2);
    EXPECT_EQ(b.amb.prompt.domande[1].tipo, QStringLiteral("avviso"));
    EXPECT_EQ(b.amb.prompt.domande[1].testo, QStringLiteral("Nessun QSO da caricare."));
}

TEST(UploadOnline, CloudlogProvaConnessione) {
    ServerCloudlog s;
    Banco b({QStringLiteral("IK0AAA")});
    CloudlogUploadDialog d(&b.app, &b.app.qsos_caricati, {}, s.srv.base(), CHIAVE, QStringLiteral("7"));
    d.btn_test->click();
    ASSERT_TRUE(test::attendi_fine(&d));
    EXPECT_EQ(d.esito_test->text(), T("cl_test_ok"));
    s.auth = "<auth><message>Key Invalid - either not found or disabled</message></auth>";
    d.btn_test->click();
    ASSERT_TRUE(test::attendi_fine(&d));
    EXPECT_TRUE(d.esito_test->text().startsWith(T("cl_test_ko")));
    EXPECT_FALSE(d.esito_test->text().contains(CHIAVE));
    // Read-only: nothing was posted to the logbook.
    for (const Richiesta& r : s.srv.richieste()) EXPECT_EQ(r.metodo, QByteArray("GET"));
    EXPECT_EQ(s.upload_visti, 0);
}

TEST(UploadOnline, AnnullaDuranteUnaRispostaLenta) {
    ServerCloudlog s;
    s.blocca_a = 2;
    Banco b({QStringLiteral("IK0AAA"), QStringLiteral("IK0BBB"), QStringLiteral("IK0CCC"), QStringLiteral("IK0DDD")});
    auto* d = new CloudlogUploadDialog(&b.app, &b.app.qsos_caricati, {}, s.srv.base(), CHIAVE, QStringLiteral("7"));
    d->show();
    QPointer<CloudlogUploadDialog> guardia = d;
    QStringList righe_alla_chiusura;
    QTimer t;
    t.setInterval(5);
    QObject::connect(&t, &QTimer::timeout, [&] {
        if (s.upload_visti < 2 || !guardia) return;
        t.stop();
        righe_alla_chiusura = b.righe_log(guardia);
        guardia->btn_annulla->click();  // while the second answer is awaited
        s.sblocca = true;
    });
    t.start();
    d->btn_carica->click();
    // The window goes at once; the answer under way reaches no one.
    ASSERT_TRUE(test::attendi([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !guardia;
    }));
    ASSERT_TRUE(test::attendi([] { return lavori_in_corso() == 0; }));
    QTest::qWait(50);
    EXPECT_EQ(s.upload_visti, 2);  // exactly the QSOs up to then
    EXPECT_TRUE(b.amb.prompt.domande.isEmpty());  // no summary
    EXPECT_EQ(righe_alla_chiusura, QStringList{QStringLiteral("✓ IK0AAA — caricato")});
    b.log_intatto();
}

TEST(UploadOnline, ClublogTempoRealeConPausaDopoOgniQso) {
    QList<QByteArray> risposte{"QSO OK", "qso duplicate", "Invalid callsign"};
    int n = 0;
    ServerHttpLoopback srv([&](const Richiesta&) { return RispostaHttp_{200, "OK", {}, risposte.value(n++)}; });
    Banco b({QStringLiteral("IK0AAA"), QStringLiteral("IK0BBB"), QStringLiteral("IK0CCC")});
    for (const QsoPtr& q : b.app.qsos_caricati) b.app._aggiungi_coda_export(q);
    ClublogUploadDialog d(&b.app, &b.app.qsos_caricati, b.app._qsos_da_selezione(), QStringLiteral("a@b.it"),
                          PASSWORD, QStringLiteral("IU0ABC"), QString());
    d.client->base = srv.base();
    Pause p;
    p.installa(&d, srv, b.amb.prompt);
    EXPECT_EQ(d.sottotitolo->text(), QStringLiteral("IU0ABC  ·  a@b.it"));
    d.scope_coda->setChecked(true);
    d.btn_carica->click();
    ASSERT_TRUE(test::attendi_fine(&d));
    EXPECT_EQ(p.ms, (QList<int>{300, 300, 300}));
    EXPECT_EQ(p.richieste, (QList<int>{1, 2, 3}));   // after each QSO's answer
    EXPECT_EQ(p.riquadri, (QList<int>{0, 0, 0}));    // the summary after the last pause
    test::salva_png(&d, "clublog_upload.png");
    EXPECT_EQ(b.righe_log(&d),
              (QStringList{QStringLiteral("✓ IK0AAA — caricato"), QStringLiteral("⊘ IK0BBB — duplicato"),
                           QStringLiteral("✗ IK0CCC — ERRORE: Invalid callsign")}));
    ASSERT_EQ(b.amb.prompt.domande.size(), 1);
    EXPECT_EQ(b.amb.prompt.domande[0].tipo, QStringLiteral("avviso"));
    EXPECT_EQ(b.amb.prompt.domande[0].testo, T("cb_riepilogo_rt", {{"ok", 1}, {"dup", 1}, {"err", 1}}));
    b.log_intatto(3);
    b.senza_segreti();
}

TEST(UploadOnline, ClublogMassivoSuccessoEFallimento) {
    struct Caso {
        RispostaHttp_ risposta;
        const char* tipo;
        QString titolo;
        QString testo;
        int barra;
    };
    const Caso casi[] = {
        {RispostaHttp_{200, "OK", {}, "  Upload accepted  "}, "info", T("successo"),
         T("cb_riepilogo_bulk", {{"msg", "Upload accepted"}}), 1},
        {RispostaHttp_{403, "Forbidden", {}, "Invalid login"}, "errore", T("errore"),
         QStringLiteral("HTTP 403: Invalid login"), 0},
    };
    for (const Caso& c : casi) {
        ServerHttpLoopback srv([&](const Richiesta&) { return c.risposta; });
        Banco b({QStringLiteral("IK0AAA"), QStringLiteral("IK0BBB")});
        ClublogUploadDialog d(&b.app, &b.app.qsos_caricati, {}, QStringLiteral("a@b.it"), PASSWORD,
                              QStringLiteral("IU0ABC"), QString());
        d.client->base = srv.base();
        d.btn_carica->click();
        ASSERT_TRUE(test::attendi_fine(&d));
        ASSERT_EQ(srv.numero_richieste(), 1);
        EXPECT_TRUE(srv.richieste()[0].corpo.contains("<CALL:6>IK0BBB"));
        ASSERT_EQ(b.amb.prompt.domande.size(), 1);
        EXPECT_EQ(b.amb.prompt.domande[0].tipo, QString::fromLatin1(c.tipo));
        EXPECT_EQ(b.amb.prompt.domande[0].titolo, c.titolo);
        EXPECT_EQ(b.amb.prompt.domande[0].testo, c.testo);  // a failure never reads "Upload completato."
        EXPECT_EQ(d.barra->maximum(), 1);
        EXPECT_EQ(d.barra->value(), c.barra);
        EXPECT_TRUE(d.etichetta->text().isEmpty());
        b.log_intatto();
        b.senza_segreti();
    }
}

TEST(UploadOnline, EqslSuccessoEFallimento) {
    struct Caso {
        RispostaHttp_ risposta;
        const char* tipo;
        QString testo;
        QString riga;
    };
    const Caso casi[] = {
        {RispostaHttp_{200, "OK", {{"Content-Type", "text/html"}}, "<html><b>Result: 2 out of 2 records added</b></html>"},
         "info", T("eq_riepilogo", {{"msg", "Result: 2 out of 2 records added"}}),
         QStringLiteral("✓ Result: 2 out of 2 records added")},
        {RispostaHttp_{200, "OK", {{"Content-Type", "text/html"}}, "<html>Error: No match on eQSL_User/eQSL_Pswd.</html>"},
         "errore", QStringLiteral("Error: No match on eQSL_User/eQSL_Pswd."),
         QStringLiteral("✗ Error: No match on eQSL_User/eQSL_Pswd.")},
        // eQSL's own refusal page, without a full stop.
        {RispostaHttp_{200, "OK", {{"Content-Type", "text/html"}},
                       "<!-- Reply form eQSL.cc ADIF Real-time Interface -->\r\n<HTML><BODY>\r\n"
                       "Error: No match on eQSL_User/eQSL_Pswd<BR>\r\n</BODY></HTML>"},
         "errore", QStringLiteral("Error: No match on eQSL_User/eQSL_Pswd"),
         QStringLiteral("✗ Error: No match on eQSL_User/eQSL_Pswd")},
        // Every record refused as a duplicate.
        {RispostaHttp_{200, "OK", {{"Content-Type", "text/html"}},
                       "<HTML><BODY>Result: 0 out of 2 records added<BR>\r\nWarning: Y=2024 M=01 D=16 IK0AAA 20M "
                       "SSB Bad record: Duplicate<BR>\r\nWarning: Y=2024 M=01 D=16 IK0BBB 20M SSB Bad record: "
                       "Duplicate<BR></BODY></HTML>"},
         "errore",
         QStringLiteral("Result: 0 out of 2 records added\nWarning: Y=2024 M=01 D=16 IK0AAA 20M SSB Bad record: "
                        "Duplicate\nWarning: Y=2024 M=01 D=16 IK0BBB 20M SSB Bad record: Duplicate"),
         QStringLiteral("✗ Result: 0 out of 2 records added\nWarning: Y=2024 M=01 D=16 IK0AAA 20M SSB Bad record: "
                        "Duplicate\nWarning: Y=2024 M=01 D=16 IK0BBB 20M SSB Bad record: Duplicate")},
        // A page that says nothing of the import is no success.
        {RispostaHttp_{200, "OK", {{"Content-Type", "text/html"}}, "<html><h1>Maintenance</h1></html>"}, "errore",
         QStringLiteral("Nessun esito nella risposta di eQSL:\nMaintenance"),
         QStringLiteral("✗ Nessun esito nella risposta di eQSL:\nMaintenance")},
    };
    for (const Caso& c : casi) {
        ServerHttpLoopback srv([&](const Richiesta&) { return c.risposta; });
        Banco b({QStringLiteral("IK0AAA"), QStringLiteral("IK0BBB")});
        EqslUploadDialog d(&b.app, &b.app.qsos_caricati, {}, QStringLiteral("IU0ABC"), PASSWORD, QString());
        d.client->base = srv.base();
        EXPECT_EQ(d.sottotitolo->text(), QStringLiteral("IU0ABC"));
        d.btn_carica->click();
        ASSERT_TRUE(test::attendi_fine(&d));
        ASSERT_EQ(srv.numero_richieste(), 1);
        ASSERT_EQ(b.amb.prompt.domande.size(), 1);
        EXPECT_EQ(b.amb.prompt.domande[0].tipo, QString::fromLatin1(c.tipo));
        EXPECT_EQ(b.amb.prompt.domande[0].testo, c.testo);
        EXPECT_EQ(b.righe_log(&d).join(u'\n'), c.riga);
        b.log_intatto();
        b.senza_segreti();
    }
}

TEST(UploadOnline, EqslUnaRigaPerRecordNonRiempieIlRiquadro) {
    // A whole log uploaded again: eQSL refuses every record on a line of its
    // own. The box shows the first lines, the window's log keeps them all.
    QByteArray pagina = "<HTML><BODY>Result: 0 out of 3000 records added<BR>\r\n";
    for (int i = 0; i < 3000; ++i)
        pagina += "Warning: Y=2024 M=01 D=16 IK0A" + QByteArray::number(i) + " 20M SSB Bad record: Duplicate<BR>\r\n";
    pagina += "</BODY></HTML>";
    ServerHttpLoopback srv([&](const Richiesta&) { return RispostaHttp_{200, "OK", {{"Content-Type", "text/html"}}, pagina}; });
    Banco b({QStringLiteral("IK0AAA")});
    EqslUploadDialog d(&b.app, &b.app.qsos_caricati, {}, QStringLiteral("IU0ABC"), PASSWORD, QString());
    d.client->base = srv.base();
    d.btn_carica->click();
    ASSERT_TRUE(test::attendi_fine(&d));
    ASSERT_EQ(b.amb.prompt.domande.size(), 1);
    EXPECT_EQ(b.amb.prompt.domande[0].tipo, QStringLiteral("errore"));
    const QStringList righe = b.amb.prompt.domande[0].testo.split(u'\n');
    ASSERT_EQ(righe.size(), uploaders::RIGHE_RIQUADRO + 1);
    EXPECT_EQ(righe.first(), QStringLiteral("Result: 0 out of 3000 records added"));
    EXPECT_EQ(righe[1], QStringLiteral("Warning: Y=2024 M=01 D=16 IK0A0 20M SSB Bad record: Duplicate"));
    EXPECT_EQ(righe.last(), QStringLiteral("…"));
    const QStringList log = b.righe_log(&d).join(u'\n').split(u'\n');
    ASSERT_EQ(log.size(), 3001);
    EXPECT_EQ(log.last(), QStringLiteral("Warning: Y=2024 M=01 D=16 IK0A2999 20M SSB Bad record: Duplicate"));
    b.log_intatto();
}

TEST(UploadOnline, Qo100SoloSatellitiPausaERiepilogo) {
    int n = 0;
    ServerHttpLoopback srv([&](const Richiesta&) {
        return ++n == 1 ? RispostaHttp_{201, "Created", {}, "saved"} : RispostaHttp_{422, "Bad", {}, " bad grid "};
    });
    Banco b({QStringLiteral("IK0AAA"), QStringLiteral("IK0BBB"), QStringLiteral("IK0CCC")});
    b.app.qsos_caricati[0]->set(u"sat_name", QStringLiteral("QO-100"));
    b.app.qsos_caricati[2]->set(u"prop_mode", QStringLiteral("sat"));
    b.campi_prima[0] = b.app.qsos_caricati[0]->coppie();
    b.campi_prima[2] = b.app.qsos_caricati[2]->coppie();
    QO100UploadDialog d(&b.app, b.app.qsos_caricati, QStringLiteral("qo-key"), QStringLiteral("IU0ABC"), QString());
    d.client->base = srv.base();
    Pause p;
    p.installa(&d, srv, b.amb.prompt);
    EXPECT_EQ(d.sottotitolo->text(), QStringLiteral("IU0ABC  ·  2 QSO via QO-100 trovati"));
    EXPECT_EQ(d.btn_carica->text(), QStringLiteral("🛰 Carica 2 QSO su QO-100 DX Club"));
    EXPECT_EQ(d.scope_tutti, nullptr);
    d.btn_carica->click();
    ASSERT_TRUE(test::attendi_fine(&d));
    EXPECT_EQ(p.ms, (QList<int>{200, 200}));
    EXPECT_EQ(p.riquadri, (QList<int>{0, 0}));
    EXPECT_EQ(b.righe_log(&d), (QStringList{QStringLiteral("✓ IK0AAA — saved"),
                                            QStringLiteral("✗ IK0CCC — ERRORE: HTTP 422: bad grid")}));
    ASSERT_EQ(b.amb.prompt.domande.size(), 1);
    EXPECT_EQ(b.amb.prompt.domande[0].titolo, QStringLiteral("Completato"));
    EXPECT_EQ(b.amb.prompt.domande[0].testo, QStringLiteral("Upload QO-100 DX Club completato.\n\nOK: 1\nErrori: 1"));
    b.log_intatto();
}

TEST(UploadOnline, Qo100SenzaSatellitiSoloAvvisoEChiudi) {
    Banco b({QStringLiteral("IK0AAA")});
    b.salva_profilo({{"qo100_api_key", "k"}});  // no call, no locator: still opens
    b.app.apri_qo100_upload();
    auto* d = b.app.findChild<QO100UploadDialog*>();
    ASSERT_TRUE(d);
    EXPECT_TRUE(b.amb.prompt.domande.isEmpty());
    ASSERT_TRUE(d->findChild<QLabel*>(QStringLiteral("qo100_no_qso")));
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("qo100_no_qso"))->text(), T("qo100_no_qso"));
    EXPECT_EQ(d->btn_carica, nullptr);
    EXPECT_EQ(d->log_box, nullptr);
    test::salva_png(d, "qo100_vuoto.png");
    QPointer<QO100UploadDialog> g = d;
    d->findChild<QPushButton*>(QStringLiteral("qo100_chiudi"))->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(g);
}

TEST(UploadOnline, ILanciatoriApronoLaFinestraGiusta) {
    ServerCloudlog s;
    Banco b({QStringLiteral("IK0AAA"), QStringLiteral("IK0BBB")});
    b.app._aggiungi_coda_export(b.app.qsos_caricati[1]);
    b.salva_profilo({{"callsign", ""},
                     {"cloudlog_url", s.srv.base().toStdString()},
                     {"cloudlog_api_key", CHIAVE.toStdString()},
                     {"cloudlog_station", " 7 "},
                     {"clublog_email", "a@b.it"},
                     {"clublog_password", PASSWORD.toStdString()},
                     {"lotw_tqsl_path", "/nessun/tqsl"},
                     {"lotw_station_location", "Casa"},
                     {"eqsl_username", "IU0ABC"},
                     {"eqsl_password", PASSWORD.toStdString()}});
    b.app.entry_owner->setText(QStringLiteral("iu0xyz"));
    b.app.apri_cloudlog_upload();
    b.app.apri_clublog_upload();
    b.app.apri_lotw_upload();
    b.app.apri_eqsl_upload();
    EXPECT_TRUE(b.amb.prompt.domande.isEmpty());
    auto* cl = b.app.findChild<CloudlogUploadDialog*>();
    auto* cb = b.app.findChild<ClublogUploadDialog*>();
    auto* lw = b.app.findChild<LotwUploadDialog*>();
    auto* eq = b.app.findChild<EqslUploadDialog*>();
    ASSERT_TRUE(cl && cb && lw && eq);
    for (FinestraUpload* f : QList<FinestraUpload*>{cl, cb, lw, eq}) {
        EXPECT_EQ(f->app_ref, &b.app);
        EXPECT_EQ(f->qsos_visibili, &b.app._qsos_attivi());
        EXPECT_EQ(test::chiamate(f->qsos_coda), QStringList{QStringLiteral("IK0BBB")});
        EXPECT_TRUE(f->scope_coda->isEnabled());
        EXPECT_TRUE(f->isVisible());
    }
    EXPECT_EQ(cl->client->station_profile_id, QStringLiteral("7"));
    EXPECT_EQ(cb->client->callsign, QStringLiteral("IU0XYZ"));  // the own-call entry
    EXPECT_EQ(lw->tqsl_path, QStringLiteral("/nessun/tqsl"));
    EXPECT_EQ(eq->sottotitolo->text(), QStringLiteral("IU0ABC"));
    for (FinestraUpload* f : QList<FinestraUpload*>{cl, cb, lw, eq}) f->close();
}

// --- LoTW through a fake tqsl ---

namespace {

// A tqsl stand-in: records its arguments and input, writes 10 lines of error
// output, and exits with `codice` (or sleeps, for the time-out).
QString tqsl_finto(test::CartellaTemp& tmp, int codice, bool dormi = false) {
    const QString dir = tmp.path();
    QByteArray script = "#!/bin/sh\n"
                        "printf '%s\\n' \"$@\" > '" + dir.toUtf8() + "/argv.txt'\n"
                        "for a in \"$@\"; do last=\"$a\"; done\n"
                        "cp \"$last\" '" + dir.toUtf8() + "/input.adi'\n"
                        "i=1; while [ $i -le 10 ]; do echo \"riga $i\" >&2; i=$((i+1)); done\n";
    if (dormi) script += "exec sleep 10\n";
    script += "exit " + QByteArray::number(codice) + "\n";
    const QString p = tmp.scrivi(QStringLiteral("tqsl"), script);
    QFile::setPermissions(p, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return p;
}

}  // namespace

TEST(UploadOnline, LotwEsitiDiTqsl) {
    struct Caso {
        int codice;
        bool dormi;
        const char* tipo;
        QString riga;
    };
    const Caso casi[] = {
        {0, false, "info", QStringLiteral("[exit code 0] Successo: tutti i QSO sono stati firmati e caricati.")},
        {9, false, "avviso", QStringLiteral("[exit code 9] ") + messaggio_codice_tqsl(9)},
        {20, false, "errore", QStringLiteral("[exit code 20] Codice di uscita sconosciuto: 20")},
        {0, true, "errore", QStringLiteral("[exit code -1] Timeout: tqsl non ha risposto entro 3 minuti.")},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.codice);
        Banco b({QStringLiteral("IK0AAA"), QStringLiteral("IK0BBB")});
        const QString tqsl = tqsl_finto(b.amb.tmp, c.codice, c.dormi);
        LotwUploadDialog d(&b.app, &b.app.qsos_caricati, {}, QStringLiteral("\"") + tqsl + QStringLiteral("\""),
                           QStringLiteral("Casa"));
        EXPECT_EQ(d.non_trovato, nullptr);  // a quoted path is found
        EXPECT_EQ(d.password->echoMode(), QLineEdit::Password);
        EXPECT_EQ(d.barra, nullptr);
        d.timeout_prova_ms = c.dormi ? 300 : 0;
        d.password->setText(PASSWORD);
        d.btn_carica->click();
        ASSERT_TRUE(test::attendi_fine(&d));
        const QStringList righe = b.righe_log(&d);
        ASSERT_GE(righe.size(), 2);
        EXPECT_EQ(righe[0], T("lw_in_corso"));
        EXPECT_EQ(righe[1], c.riga);
        if (c.dormi) {
            EXPECT_EQ(righe.size(), 2);  // no error output after a time-out
        } else {
            EXPECT_EQ(righe.mid(2), (QStringList{QStringLiteral("  riga 5"), QStringLiteral("  riga 6"),
                                                 QStringLiteral("  riga 7"), QStringLiteral("  riga 8"),
                                                 QStringLiteral("  riga 9"), QStringLiteral("  riga 10")}));
            const QStringList argv = QString::fromUtf8(test::CartellaTemp::leggi(b.amb.tmp.path("argv.txt")))
                                         .split(u'\n', Qt::SkipEmptyParts);
            ASSERT_EQ(argv.size(), 10);
            EXPECT_EQ(argv.mid(0, 9), (QStringList{QStringLiteral("-d"), QStringLiteral("-u"), QStringLiteral("-a"),
                                                   QStringLiteral("compliant"), QStringLiteral("-x"),
                                                   QStringLiteral("-l"), QStringLiteral("Casa"),
                                                   QStringLiteral("-p"), PASSWORD}));
            EXPECT_TRUE(test::CartellaTemp::leggi(b.amb.tmp.path("input.adi")).contains("<CALL:6>IK0BBB"));
        }
        ASSERT_EQ(b.amb.prompt.domande.size(), 1);
        EXPECT_EQ(b.amb.prompt.domande[0].tipo, QString::fromLatin1(c.tipo));
        EXPECT_EQ(b.amb.prompt.domande[0].titolo, c.codice == 0 && !c.dormi ? T("successo") : T("lw_esito"));
        EXPECT_FALSE(d.log_box->toPlainText().contains(PASSWORD));
        b.senza_segreti();
        b.log_intatto();
    }
}

TEST(UploadOnline, LotwPercorsoMancanteENessunAvvio) {
    Banco b({QStringLiteral("IK0AAA")});
    const QString manca = b.amb.tmp.path(QStringLiteral("manca/tqsl"));
    LotwUploadDialog d(&b.app, &b.app.qsos_caricati, {}, manca, QStringLiteral("Casa"));
    ASSERT_TRUE(d.non_trovato);
    EXPECT_EQ(d.non_trovato->text(), T("lw_tqsl_non_trovato", {{"path", manca}}));
    test::salva_png(&d, "lotw_upload.png");
    d.btn_carica->click();
    ASSERT_TRUE(test::attendi_fine(&d));
    ASSERT_EQ(b.amb.prompt.domande.size(), 1);
    EXPECT_EQ(b.amb.prompt.domande[0].tipo, QStringLiteral("errore"));
    EXPECT_EQ(b.amb.prompt.domande[0].testo, T("lw_tqsl_non_trovato", {{"path", manca}}));
    EXPECT_TRUE(d.log_box->toPlainText().isEmpty());
    // An existing file that cannot be started: exit code -1 with the failure's text.
    const QString non_eseguibile = b.amb.tmp.scrivi(QStringLiteral("tqsl_rotto"), "non un programma");
    LotwUploadDialog r(&b.app, &b.app.qsos_caricati, {}, non_eseguibile, QStringLiteral("Casa"));
    r.btn_carica->click();
    ASSERT_TRUE(test::attendi_fine(&r));
    const QStringList righe = b.righe_log(&r);
    ASSERT_EQ(righe.size(), 2);
    EXPECT_TRUE(righe[1].startsWith(QStringLiteral("[exit code -1] "))) << righe[1].toStdString();
    EXPECT_EQ(b.amb.prompt.domande.last().tipo, QStringLiteral("errore"));
}

// --- Debian's tqsl, under Xvfb, without a station location ---

TEST(UploadOnline, LotwConIlVeroTqsl) {
    const QString tqsl = QStandardPaths::findExecutable(QStringLiteral("tqsl"));
    if (tqsl.isEmpty()) GTEST_SKIP() << "tqsl (Debian package trustedqsl) is not installed";
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        GTEST_SKIP() << "Xvfb (Debian package xvfb) is not installed";
    test::Xvfb x;
    ASSERT_FALSE(x.display.isEmpty()) << "Xvfb did not start";
    Banco b({QStringLiteral("IK0AAA")});
    QTemporaryDir casa;
    test::VariabileAmbiente home("HOME", casa.path());
    test::VariabileAmbiente disp("DISPLAY", x.display);
    test::VariabileAmbiente wayland("WAYLAND_DISPLAY", QString());
    LotwUploadDialog d(&b.app, &b.app.qsos_caricati, {}, tqsl, QStringLiteral("Casa"));
    d.timeout_prova_ms = 60000;
    d.password->setText(PASSWORD);
    d.btn_carica->click();
    ASSERT_TRUE(test::attendi_fine(&d, 70000));
    const QStringList righe = b.righe_log(&d);
    ASSERT_GE(righe.size(), 3) << d.log_box->toPlainText().toStdString();
    EXPECT_EQ(righe[1], QStringLiteral("[exit code 10] Errore di sintassi nel comando."));
    EXPECT_LE(righe.size(), 2 + 6);
    EXPECT_TRUE(d.log_box->toPlainText().contains(QStringLiteral("station location"), Qt::CaseInsensitive));
    EXPECT_FALSE(d.log_box->toPlainText().contains(PASSWORD));
    ASSERT_EQ(b.amb.prompt.domande.size(), 1);
    EXPECT_EQ(b.amb.prompt.domande[0].tipo, QStringLiteral("errore"));
    EXPECT_EQ(b.amb.prompt.domande[0].titolo, T("lw_esito"));
    b.log_intatto();
}
