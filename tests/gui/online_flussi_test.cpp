// Whole flows through the main window: a LoTW report and an eQSL inbox merged
// into a log opened from disk, kept by the close question and read back from
// the file; and the online windows against a service that echoes what it was
// sent, with no login, password or key in any box, window text or Qt message.
#include "config.h"
#include "gui/dialogs/online_conferme.h"
#include "gui/dialogs/online_conferme_allinea.h"
#include "gui/dialogs/online_dialogs_upload.h"
#include "gui/main_window.h"
#include "gui/main_window_online.h"
#include "net/hamqth.h"
#include "net/lookup.h"
#include "net/qrz.h"
#include "net/uploaders.h"
#include "utils/adif.h"
#include "utils/log_profili.h"

#include "ambiente_finestra.h"
#include "attendi.h"
#include "http_server.h"
#include "messaggi_qt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTreeWidget>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

using namespace zok;
using zok::test::MessaggiQt;
using zok::test::ServerHttpLoopback;
using Richiesta = ServerHttpLoopback::Richiesta;
using Servita = ServerHttpLoopback::Risposta;

namespace {

const QString LOGIN = QStringLiteral("utente.Segreto");
const QString PASSWORD = QStringLiteral("pw Segreta+1&x");
const QString CHIAVE = QStringLiteral("CHIAVE-segreta-42");

QByteArray fixture_lotw() {
    QFile f(QStringLiteral(ZOK_TEST_DATA "/lotw_report.adi"));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// A log on disk as an operator has it: header, several fields, one QSO the
// services do not know.
QString scrivi_log(test::CartellaTemp& tmp) {
    return tmp.scrivi(
        QStringLiteral("mio_log.adi"),
        "Log di prova\n<ADIF_VER:5>3.1.4 <EOH>\n"
        "<CALL:4>W1AW <QSO_DATE:8>20231231 <TIME_ON:4>1200 <BAND:3>20m <FREQ:6>14.074 <MODE:3>FT8 "
        "<RST_SENT:3>-10 <NAME:5>Hiram <EOR>\n"
        "<CALL:5>JA1RL <QSO_DATE:8>20231231 <TIME_ON:4>0805 <BAND:3>40m <MODE:2>CW <EOR>\n"
        "<CALL:4>K1ZZ <QSO_DATE:8>20230105 <TIME_ON:4>1000 <BAND:3>15m <MODE:3>SSB <EOR>\n");
}

void profilo(BrannocApp& app, test::CartellaTemp& tmp) {
    app.profili_path = tmp.path("profili.json");
    Profili p = Profili::object();
    p["Prova"] = {{"callsign", "IK1ABC"},
                  {"lotw_username", LOGIN.toStdString()},
                  {"lotw_password", PASSWORD.toStdString()},
                  {"eqsl_username", LOGIN.toStdString()},
                  {"eqsl_password", PASSWORD.toStdString()},
                  {"hamqth_username", LOGIN.toStdString()},
                  {"hamqth_password", PASSWORD.toStdString()},
                  {"qrz_username", LOGIN.toStdString()},
                  {"qrz_password", PASSWORD.toStdString()}};
    ASSERT_TRUE(salva_profili(app.profili_path, p));
    app.profilo_attivo = QStringLiteral("Prova");
}

QsoPtr per_call(const QsoList& l, const char* call) {
    for (const QsoPtr& q : l)
        if (q->get(u"call") == QLatin1String(call)) return q;
    return nullptr;
}

// Closes the window through its close handler, answering Yes to keep the
// changes, and saves onto `path`; the log read back from disk.
QsoList chiudi_salvando(test::AmbienteFinestra& amb, const QString& path) {
    amb.prompt.si_no_annulla.enqueue(Risposta::Si);
    amb.prompt.file.enqueue(path);
    const int prima = amb.prompt.conta("si_no_annulla");
    amb.app.close();
    EXPECT_EQ(amb.prompt.conta("si_no_annulla"), prima + 1) << "no question at close: the merge would be lost";
    EXPECT_EQ(amb.prompt.ultima("si_no_annulla")->titolo, T("chiudi_titolo"));
    EXPECT_FALSE(amb.app._log_modificato);
    BrannocApp rilettura{OpzioniAvvio{false}};
    rilettura.var_controllo_post_apertura = false;
    rilettura._carica_adif_da_path(path);
    return rilettura.qsos_caricati;
}

}  // namespace

TEST(FlussiOnline, RapportoLotwUnitoNelLogSalvatoAllaChiusuraERiletto) {
    test::AmbienteFinestra amb;
    BrannocApp& app = amb.app;
    app.var_controllo_post_apertura = false;
    const QString log = scrivi_log(amb.tmp);
    profilo(app, amb.tmp);
    app._carica_adif_da_path(log);
    ASSERT_EQ(app.qsos_caricati.size(), 3);
    ASSERT_FALSE(app._log_modificato);
    ServerHttpLoopback srv([](const Richiesta&) { return Servita{200, "OK", {}, fixture_lotw()}; });

    app.apri_lotw_download();
    auto* d = app.findChild<LotwDownloadDialog*>();
    ASSERT_TRUE(d);
    d->downloader.base = srv.base();
    d->btn_scarica->click();
    ASSERT_TRUE(test::attendi_fine(d));
    ASSERT_EQ(srv.numero_richieste(), 1);
    EXPECT_EQ(srv.richieste()[0].percorso, "/lotwuser/lotwreport.adi");
    // Both report records found a QSO (JA1RL by the one-day pass): nothing to offer.
    EXPECT_EQ(amb.prompt.conta("salva_file"), 0);
    EXPECT_EQ(amb.prompt.ultima("info")->testo, T("dl_merge_tutti_ok", {{"ok", 2}}));
    EXPECT_TRUE(app._log_modificato);

    const QsoList riletti = chiudi_salvando(amb, log);
    ASSERT_EQ(riletti.size(), 3);
    const QsoPtr w1aw = per_call(riletti, "W1AW"), ja = per_call(riletti, "JA1RL"), k1zz = per_call(riletti, "K1ZZ");
    ASSERT_TRUE(w1aw && ja && k1zz);
    EXPECT_EQ(w1aw->get(u"lotw_qsl_rcvd"), "Y");
    EXPECT_EQ(w1aw->get(u"lotw_qslrdate"), "20240101");
    EXPECT_EQ(w1aw->get(u"name"), "Hiram");  // the other fields are kept
    EXPECT_EQ(w1aw->get(u"rst_sent"), "-10");
    EXPECT_EQ(ja->get(u"lotw_qsl_rcvd"), "Y");
    EXPECT_FALSE(k1zz->contiene(u"lotw_qsl_rcvd"));
}

TEST(FlussiOnline, InboxEqslUnitaNelLogSalvataAllaChiusuraERiletta) {
    test::AmbienteFinestra amb;
    BrannocApp& app = amb.app;
    app.var_controllo_post_apertura = false;
    const QString log = scrivi_log(amb.tmp);
    profilo(app, amb.tmp);
    app._carica_adif_da_path(log);
    ASSERT_FALSE(app._log_modificato);
    // The inbox page links the built file relatively, as eQSL does.
    ServerHttpLoopback srv([](const Richiesta& r) {
        if (r.percorso == "/qslcard/DownloadInBox.cfm")
            return Servita{200, "OK", {},
                           "<html><body><p>Your ADIF log file has been built.</p>"
                           "<LI><A HREF=\"downloadedfiles/IK1ABC123.adi\">.ADI file</A></body></html>"};
        if (r.percorso == "/qslcard/downloadedfiles/IK1ABC123.adi")
            return Servita{200, "OK", {},
                           "ADIF 2 Export from eQSL.cc\nReceived eQSLs for IK1ABC\n<PROGRAMID:21>eQSL.cc DownloadInBox\n"
                           "<ADIF_Ver:1>1\n<EOH>\n"
                           "<CALL:4>W1AW<QSO_DATE:8>20231231<TIME_ON:4>1200<BAND:3>20M<MODE:3>FT8<RST_SENT:3>-12"
                           "<QSL_SENT:1>Y<QSL_SENT_VIA:1>E<QSLMSG:11>TNX FER QSO<QSLRDATE:8>20240105<EOR>\n"};
        return Servita{404, "Not Found", {}, "missing"};
    });

    app.apri_eqsl_download();
    auto* d = app.findChild<EqslDownloadDialog*>();
    ASSERT_TRUE(d);
    d->downloader.base = srv.base();
    d->btn_scarica->click();
    ASSERT_TRUE(test::attendi_fine(d));
    ASSERT_EQ(srv.numero_richieste(), 2);
    EXPECT_EQ(amb.prompt.ultima("info")->testo, T("dl_merge_tutti_ok", {{"ok", 1}}));
    EXPECT_TRUE(app._log_modificato);

    const QsoList riletti = chiudi_salvando(amb, log);
    ASSERT_EQ(riletti.size(), 3);
    const QsoPtr w1aw = per_call(riletti, "W1AW");
    ASSERT_TRUE(w1aw);
    EXPECT_EQ(w1aw->get(u"eqsl_qsl_rcvd"), "Y");
    EXPECT_EQ(w1aw->get(u"eqsl_qslrdate"), "20240105");
    EXPECT_EQ(w1aw->get(u"rst_sent"), "-10");  // the log's own values are not the sender's
    EXPECT_FALSE(per_call(riletti, "JA1RL")->contiene(u"eqsl_qsl_rcvd"));
}

TEST(FlussiOnline, AllineamentoApplicatoPoiAnnullatoConCtrlZDaTastiera) {
    test::AmbienteFinestra amb;
    BrannocApp& app = amb.app;
    app.var_controllo_post_apertura = false;
    const QString log = amb.tmp.scrivi(
        QStringLiteral("mio_log.adi"),
        "<EOH>\n<CALL:4>W1AW <QSO_DATE:8>20231231 <TIME_ON:4>1200 <BAND:3>20m <MODE:3>FT8 <STATE:2>MA "
        "<GRIDSQUARE:4>FN31 <NAME:5>Hiram <EOR>\n"
        "<CALL:4>K1ZZ <QSO_DATE:8>20230105 <TIME_ON:4>1000 <BAND:3>15m <MODE:3>SSB <EOR>\n");
    profilo(app, amb.tmp);
    app._carica_adif_da_path(log);
    ASSERT_EQ(app.qsos_caricati.size(), 2);
    const QsoPtr w1aw = per_call(app.qsos_caricati, "W1AW"), k1zz = per_call(app.qsos_caricati, "K1ZZ");
    ASSERT_TRUE(w1aw && k1zz);
    const auto w1aw_prima = w1aw->coppie(), k1zz_prima = k1zz->coppie();
    // A detail report as LoTW writes it: comments after "//", mixed-case tags.
    ServerHttpLoopback srv([](const Richiesta&) {
        return Servita{200, "OK", {},
                       "ARRL Logbook of the World Status Report\n<PROGRAMID:4>LoTW\n"
                       "<APP_LoTW_LASTQSL:19>2024-01-01 10:00:00\n<eoh>\n"
                       "<APP_LoTW_OWNCALL:6>IK1ABC\n<CALL:4>W1AW\n<BAND:3>20M\n<FREQ:8>14.07400\n<MODE:3>FT8\n"
                       "<APP_LoTW_MODEGROUP:4>DATA\n<QSO_DATE:8>20231231\n<TIME_ON:6>120000\n<QSL_RCVD:1>Y\n"
                       "<QSLRDATE:8>20240101\n<DXCC:3>291 // UNITED STATES OF AMERICA\n<Cqz:2>05\n"
                       "<ITUZ:2>08\n<gridsquare:6>FN31pr\n<STATE:2>CT // Connecticut\n"
                       "<CNTY:11>CT,HARTFORD // Hartford\n<eor>\n"};
    });
    app.apri_lotw_allinea();
    auto* d = app.findChild<AllineaLotwDialog*>();
    ASSERT_TRUE(d);
    d->downloader.base = srv.base();
    d->_anteprima();
    ASSERT_TRUE(test::attendi_fine(d));
    ASSERT_FALSE(d->_diff.isEmpty());
    amb.prompt.si_no.enqueue(true);
    d->_applica();
    ASSERT_NE(w1aw->coppie(), w1aw_prima);
    EXPECT_EQ(w1aw->get(u"state"), "CT");
    EXPECT_EQ(w1aw->get(u"dxcc"), "291");
    EXPECT_TRUE(app._log_modificato);
    d->close();

    app.show();
    app.activateWindow();
    QApplication::setActiveWindow(&app);
    QTest::keyClick(&app, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(app.qsos_caricati.size(), 2);
    EXPECT_EQ(per_call(app.qsos_caricati, "W1AW")->coppie(), w1aw_prima);  // every aligned field as it was
    EXPECT_EQ(per_call(app.qsos_caricati, "K1ZZ"), k1zz);
    EXPECT_EQ(k1zz->coppie(), k1zz_prima);
}

// --- No credential anywhere in the windows ---

namespace {

// Every text the operator can see: boxes, window titles, labels, buttons,
// log boxes, tables and plain entries (not the header that is the login).
QStringList testi_visibili(const test::PrompterFinto& p) {
    QStringList out;
    for (const test::Domanda& d : p.domande) out << d.titolo << d.testo;
    for (QWidget* w : QApplication::allWidgets()) {
        out << w->windowTitle() << w->toolTip() << w->statusTip();
        // The windows name the operator's own login in their header line.
        if (auto* l = qobject_cast<QLabel*>(w);
            l && l->text().trimmed() != LOGIN && l->objectName() != QLatin1String("up_sottotitolo"))
            out << l->text();
        if (auto* b = qobject_cast<QAbstractButton*>(w)) out << b->text();
        if (auto* t = qobject_cast<QPlainTextEdit*>(w)) out << t->toPlainText();
        if (auto* t = qobject_cast<QTextEdit*>(w)) out << t->toPlainText();
        if (auto* e = qobject_cast<QLineEdit*>(w); e && e->echoMode() == QLineEdit::Normal) out << e->text();
        if (auto* t = qobject_cast<QTreeWidget*>(w))
            for (QTreeWidgetItemIterator it(t); *it; ++it)
                for (int c = 0; c < t->columnCount(); ++c) out << (*it)->text(c);
    }
    return out;
}

void senza_credenziali(const QStringList& testi, const char* caso) {
    for (const QString& s : {LOGIN, PASSWORD, CHIAVE})
        for (const QString& f :
             {s, QString::fromLatin1(QUrl::toPercentEncoding(s)), QString::fromLatin1(uploaders::codifica_form(s))})
            for (const QString& t : testi) EXPECT_FALSE(t.contains(f)) << caso << ": " << t.toStdString();
}

QsoPtr qso_sat(const char* call) {
    return nuovo_qso({{"call", call},
                      {"qso_date", "20231231"},
                      {"time_on", "1200"},
                      {"band", "13cm"},
                      {"mode", "SSB"},
                      {"sat_name", "QO-100"},
                      {"prop_mode", "SAT"}});
}

}  // namespace

TEST(FlussiOnline, NessunaCredenzialeNelleFinestreNeiFallimenti) {
    struct Caso {
        const char* nome;
        std::function<Servita(const Richiesta&)> gestore;
    };
    const Caso casi[] = {
        {"403 con eco",
         [](const Richiesta& r) {
             return Servita{403, "Forbidden", {}, r.percorso + "?" + r.query + "\n" + r.corpo};
         }},
        {"200 illeggibile con eco",
         [](const Richiesta& r) {
             const QByteArray e = r.percorso + "?" + r.query + "\n" + r.corpo;
             return Servita{200, "OK", {}, "<error>" + e + "</error><Error>" + e + "</Error> login error " + e};
         }},
        {"connessione caduta",
         [](const Richiesta&) {
             Servita x;
             x.chiudi = true;
             return x;
         }},
    };
    for (const Caso& c : casi) {
        test::AmbienteFinestra amb;
        BrannocApp& app = amb.app;
        profilo(app, amb.tmp);
        app.qsos_caricati = {qso_sat("W1AW"), qso_sat("DL1AB")};
        app._aggiorna_tree();
        app._log_modificato = false;
        ServerHttpLoopback srv(c.gestore);
        imposta_fabbrica_lookup([&srv](ServizioLookup s, const QString& u, const QString& p) -> std::unique_ptr<ClientLookup> {
            if (s == ServizioLookup::HamQTH) return std::make_unique<HamQTHClient>(u, p, srv.base() + "/xml.php");
            return std::make_unique<QRZClient>(u, p, srv.base() + "/xml/current/");
        });
        MessaggiQt messaggi;

        cerca_hamqth(app, QStringLiteral("W1AW"), 0);
        ASSERT_TRUE(test::attendi([&] { return !lookup_in_corso(app); }));
        cerca_qrz(app, QStringLiteral("W1AW"), 0);
        ASSERT_TRUE(test::attendi([&] { return !lookup_in_corso(app); }));
        {
            LotwDownloadDialog d(&app, LOGIN, PASSWORD, "IK1ABC");
            d.downloader.base = srv.base();
            d.show();
            d._scarica();
            ASSERT_TRUE(test::attendi_fine(&d));
            senza_credenziali(testi_visibili(amb.prompt), c.nome);
        }
        {
            EqslDownloadDialog d(&app, LOGIN, PASSWORD, "Casa");
            d.downloader.base = srv.base();
            d.show();
            d._scarica();
            ASSERT_TRUE(test::attendi_fine(&d));
            senza_credenziali(testi_visibili(amb.prompt), c.nome);
        }
        {
            CloudlogUploadDialog d(&app, &app.qsos_caricati, {}, srv.base(), CHIAVE, "7");
            d.show();
            d._test();
            ASSERT_TRUE(test::attendi_fine(&d));
            d._carica();
            ASSERT_TRUE(test::attendi_fine(&d));
            senza_credenziali(testi_visibili(amb.prompt), c.nome);
        }
        {
            ClublogUploadDialog d(&app, &app.qsos_caricati, {}, LOGIN, PASSWORD, "IK1ABC", CHIAVE);
            d.client->base = srv.base();
            d.pausa = [](int, std::function<void()> poi) { poi(); };
            d.show();
            d._carica();
            ASSERT_TRUE(test::attendi_fine(&d));
            senza_credenziali(testi_visibili(amb.prompt), c.nome);
        }
        {
            EqslUploadDialog d(&app, &app.qsos_caricati, {}, LOGIN, PASSWORD, "Casa");
            d.client->base = srv.base();
            d.show();
            d._carica();
            ASSERT_TRUE(test::attendi_fine(&d));
            senza_credenziali(testi_visibili(amb.prompt), c.nome);
        }
        {
            QO100UploadDialog d(&app, app.qsos_caricati, CHIAVE, "IK1ABC", "JN45");
            d.client->base = srv.base();
            d.pausa = [](int, std::function<void()> poi) { poi(); };
            d.show();
            d._carica();
            ASSERT_TRUE(test::attendi_fine(&d));
            senza_credenziali(testi_visibili(amb.prompt), c.nome);
        }
        imposta_fabbrica_lookup({});
        EXPECT_GE(srv.numero_richieste(), 9) << c.nome;
        EXPECT_GE(amb.prompt.domande.size(), 6) << c.nome;
        senza_credenziali(MessaggiQt::visti, c.nome);
        EXPECT_FALSE(app._log_modificato) << c.nome;  // the uploads leave the log as it was
        for (const QsoPtr& q : app.qsos_caricati) EXPECT_FALSE(q->contiene(u"lotw_qsl_rcvd"));
    }
}

// The download windows' error box carries the client's exact text for each
// way a service can fail.
TEST(FlussiOnline, ScaricamentiConIlTestoEsattoDiOgniGuasto) {
    Servita fermo;
    fermo.blocca = true;
    Servita caduta;
    caduta.chiudi = true;
    const QByteArray html = "<html><body>Service maintenance</body></html>";
    const QByteArray inbox = "<html>Your ADIF log file has been built. <a href=\"/f/x.adi\">x</a></html>";
    struct Caso {
        const char* nome;
        Servita pagina;  // LoTW's report, or eQSL's inbox page
        Servita file;    // eQSL's file
        QString lotw, eqsl;
    };
    const QString tempo = QStringLiteral("Nessuna risposta da 127.0.0.1: time-out dopo 0.3 s");
    const Caso casi[] = {
        {"html", Servita{200, "OK", {}, html}, Servita{200, "OK", {}, html},
         QStringLiteral("Risposta inattesa da LoTW:\n") + QString::fromUtf8(html),
         QStringLiteral("Link al file ADIF non trovato nella risposta eQSL.\nService maintenance")},
        {"file html", Servita{200, "OK", {}, html}, Servita{200, "OK", {}, html}, {},
         QStringLiteral("File scaricato non sembra ADIF valido:\n") + QString::fromUtf8(html)},
        {"503", Servita{503, "Service Unavailable", {}, "busy"}, Servita{}, QStringLiteral("HTTP 503: Service Unavailable"),
         QStringLiteral("HTTP 503: Service Unavailable")},
        {"time-out", fermo, Servita{}, tempo, tempo},
        {"caduta", caduta, Servita{}, QStringLiteral("Errore di rete: 127.0.0.1 ha chiuso la connessione"),
         QStringLiteral("Errore di rete: 127.0.0.1 ha chiuso la connessione")},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        test::AmbienteFinestra amb;
        BrannocApp& app = amb.app;
        profilo(app, amb.tmp);
        app.qsos_caricati = {nuovo_qso({{"call", "W1AW"}, {"qso_date", "20231231"}, {"band", "20m"}, {"mode", "FT8"}})};
        const bool con_file = QByteArray(c.nome) == "file html";
        Servita pagina = con_file ? Servita{200, "OK", {}, inbox} : c.pagina;
        ServerHttpLoopback srv([&](const Richiesta& r) { return r.percorso == "/f/x.adi" ? c.file : pagina; });
        if (!c.lotw.isEmpty()) {
            LotwDownloadDialog d(&app, LOGIN, PASSWORD, "IK1ABC");
            d.downloader.base = srv.base();
            d.downloader.timeout_prova_ms = 300;
            d._scarica();
            ASSERT_TRUE(test::attendi_fine(&d));
            ASSERT_TRUE(amb.prompt.ultima("errore"));
            EXPECT_EQ(amb.prompt.ultima("errore")->testo, T("lwd_err", {{"msg", c.lotw}}));
        }
        EqslDownloadDialog d(&app, LOGIN, PASSWORD, "");
        d.downloader.base = srv.base();
        d.downloader.timeout_prova_ms = 300;
        d._scarica();
        ASSERT_TRUE(test::attendi_fine(&d));
        ASSERT_TRUE(amb.prompt.ultima("errore"));
        EXPECT_EQ(amb.prompt.ultima("errore")->testo, T("eqd_err", {{"msg", c.eqsl}}));
        EXPECT_FALSE(app._log_modificato);
    }
}
