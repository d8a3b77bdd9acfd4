// The windows never wait for a service on the UI thread. Against a loopback
// server that accepts every request and never answers (and a tqsl that
// sleeps), each window stays live while its call runs, shows that it works,
// ignores a second press, and, closed mid-call, cancels the call: nothing is
// applied, no box appears, no job is left. A request made on the UI thread is
// reported.
#include "config.h"
#include "gui/add_qso_window.h"
#include "gui/dialogs/online_conferme.h"
#include "gui/dialogs/online_conferme_allinea.h"
#include "gui/dialogs/online_conferme_revisione.h"
#include "gui/dialogs/online_dialogs_upload.h"
#include "gui/dialogs/qsl_manager_dialog.h"
#include "gui/dialogs/qso_editor.h"
#include "gui/main_window.h"
#include "gui/main_window_online.h"
#include "net/hamqth.h"
#include "net/uploaders.h"
#include "net/http_get.h"
#include "net/tqsl.h"
#include "utils/lavori.h"
#include "utils/settings.h"

#include "ambiente_finestra.h"
#include "attendi.h"
#include "http_server.h"
#include "sonda_latenza.h"
#include "xvfb.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

using namespace zok;
using zok::test::attendi;
using zok::test::ServerHttpLoopback;

namespace {

const QString PASSWORD = QStringLiteral("pw-SEGRETA");

// Runs the event loop for `ms`.
void gira(int ms) {
    QElapsedTimer t;
    t.start();
    attendi([&] { return t.elapsed() >= ms; }, ms + 1000);
}

bool cursore_occupato() {
    return QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::BusyCursor;
}

// A main window with a log and every login, and a service that never answers.
struct Banco {
    test::AmbienteFinestra amb;
    BrannocApp& app = amb.app;
    ServerHttpLoopback srv{[](const ServerHttpLoopback::Richiesta&) {
        ServerHttpLoopback::Risposta r;
        r.blocca = true;
        return r;
    }};
    Banco() {
        Profili p = Profili::object();
        p["Casa"] = {{"callsign", "IK1ABC"},        {"hamqth_username", "ik1abc"}, {"hamqth_password", "pw"},
                     {"eqsl_username", "IK1ABC"},   {"eqsl_password", "pw"},       {"lotw_username", "ik1abc"},
                     {"lotw_password", "pw"}};
        EXPECT_TRUE(amb.usa_profili(p, QStringLiteral("Casa")));
        app.qsos_caricati << nuovo_qso({{"call", "W1AW"}, {"qso_date", "20240101"}, {"band", "20m"}, {"mode", "FT8"}})
                          << nuovo_qso({{"call", "K1ZZ"}, {"qso_date", "20240102"}, {"band", "40m"}, {"mode", "CW"}});
        app._vista_segue_log();
        app._aggiorna_tree();
        app._log_modificato = false;
        imposta_fabbrica_lookup([this](ServizioLookup, const QString& u, const QString& pw) -> std::unique_ptr<ClientLookup> {
            return std::make_unique<HamQTHClient>(u, pw, srv.base() + "/xml.php");
        });
        Impostazioni imp = Impostazioni::object();
        imp["qsl_manager_url"] = srv.base().toStdString();
        EXPECT_TRUE(salva_impostazioni(imp));
    }
    ~Banco() {
        imposta_fabbrica_lookup({});
        chiudi_lavori(5000);
        QCoreApplication::processEvents();
    }
    bool log_intatto() const {
        if (app._log_modificato) return false;
        for (const QsoPtr& q : app.qsos_caricati)
            for (const char* c : {"lotw_qsl_rcvd", "eqsl_qsl_rcvd", "qsl_via", "gridsquare"})
                if (q->contiene(QString::fromLatin1(c))) return false;
        return true;
    }
};

// One window's call: `avvia` opens the window against the stalled service and
// starts the call, answering the window; `al_lavoro` says the window shows
// that it works; `ripeti` presses the same button again; `chiudi` closes the
// window (by default its close()).
struct Chiamata {
    const char* nome;
    std::function<QWidget*(Banco&)> avvia;
    std::function<bool(QWidget*)> al_lavoro;
    std::function<void(QWidget*)> ripeti;
    std::function<void(QWidget*)> chiudi = [](QWidget* w) { w->close(); };
};

template <typename W>
W* mostra(W* w) {
    w->setAttribute(Qt::WA_DeleteOnClose, true);
    w->show();
    return w;
}

QString testo(QLabel* l) { return l ? l->text() : QString(); }

const QList<Chiamata>& chiamate() {
    static const QList<Chiamata> c = {
        {"upload Cloudlog",
         [](Banco& b) -> QWidget* {
             auto* d = mostra(new CloudlogUploadDialog(&b.app, &b.app.qsos_caricati, {}, b.srv.base(),
                                                       QStringLiteral("chiave"), QStringLiteral("7")));
             d->btn_carica->click();
             return d;
         },
         [](QWidget* w) {
             auto* d = static_cast<CloudlogUploadDialog*>(w);
             return d->etichetta->text() == T("cl_in_corso", {{"n", 1}, {"tot", 2}}) && !d->btn_carica->isEnabled();
         },
         [](QWidget* w) { static_cast<CloudlogUploadDialog*>(w)->_carica(); }},
        {"connection test Cloudlog",
         [](Banco& b) -> QWidget* {
             auto* d = mostra(new CloudlogUploadDialog(&b.app, &b.app.qsos_caricati, {}, b.srv.base(),
                                                       QStringLiteral("chiave"), QStringLiteral("7")));
             d->btn_test->click();
             return d;
         },
         [](QWidget* w) { return static_cast<CloudlogUploadDialog*>(w)->esito_test->text() == QStringLiteral("…"); },
         [](QWidget* w) { static_cast<CloudlogUploadDialog*>(w)->_test(); }},
        {"bulk upload Club Log",
         [](Banco& b) -> QWidget* {
             auto* d = mostra(new ClublogUploadDialog(&b.app, &b.app.qsos_caricati, {}, QStringLiteral("a@b.it"),
                                                      PASSWORD, QStringLiteral("IK1ABC"), QString()));
             d->client->base = b.srv.base();
             d->btn_carica->click();
             return d;
         },
         [](QWidget* w) { return static_cast<ClublogUploadDialog*>(w)->etichetta->text() == T("cb_in_corso_bulk"); },
         [](QWidget* w) { static_cast<ClublogUploadDialog*>(w)->_carica(); }},
        {"upload eQSL",
         [](Banco& b) -> QWidget* {
             auto* d = mostra(new EqslUploadDialog(&b.app, &b.app.qsos_caricati, {}, QStringLiteral("IK1ABC"), PASSWORD,
                                                   QString()));
             d->client->base = b.srv.base();
             d->btn_carica->click();
             return d;
         },
         [](QWidget* w) { return static_cast<EqslUploadDialog*>(w)->etichetta->text() == T("eq_in_corso"); },
         [](QWidget* w) { static_cast<EqslUploadDialog*>(w)->_carica(); }},
        {"download LoTW",
         [](Banco& b) -> QWidget* {
             auto* d = mostra(new LotwDownloadDialog(&b.app, QStringLiteral("ik1abc"), PASSWORD, QStringLiteral("IK1ABC")));
             d->downloader.base = b.srv.base();
             d->btn_scarica->click();
             return d;
         },
         [](QWidget* w) {
             auto* d = static_cast<LotwDownloadDialog*>(w);
             return d->lbl_stato->text() == T("lwd_in_corso") && !d->btn_scarica->isEnabled();
         },
         [](QWidget* w) { static_cast<LotwDownloadDialog*>(w)->_scarica(); }},
        {"download eQSL",
         [](Banco& b) -> QWidget* {
             auto* d = mostra(new EqslDownloadDialog(&b.app, QStringLiteral("IK1ABC"), PASSWORD, QString()));
             d->downloader.base = b.srv.base();
             d->btn_scarica->click();
             return d;
         },
         [](QWidget* w) { return static_cast<EqslDownloadDialog*>(w)->lbl_stato->text() == T("eqd_in_corso"); },
         [](QWidget* w) { static_cast<EqslDownloadDialog*>(w)->_scarica(); }},
        {"LoTW alignment",
         [](Banco& b) -> QWidget* {
             auto* d = mostra(new AllineaLotwDialog(&b.app, QStringLiteral("ik1abc"), PASSWORD, QStringLiteral("IK1ABC"),
                                                    QStringLiteral("Casa")));
             d->downloader.base = b.srv.base();
             d->btn_anteprima->click();
             return d;
         },
         [](QWidget* w) {
             auto* d = static_cast<AllineaLotwDialog*>(w);
             return d->lbl_stato->text() == T("st_scarico_tutto") && !d->btn_anteprima->isEnabled();
         },
         [](QWidget* w) { static_cast<AllineaLotwDialog*>(w)->_anteprima(); }},
        {"SWL upload",
         [](Banco& b) -> QWidget* {
             b.amb.tmp.scrivi("swl_log.adi", "<ADIF_VER:5>3.1.4 <EOH>\n<CALL:9>I2ABC/SWL <EOR>\n");
             b.app.filepath = b.amb.tmp.path("log.adi");
             auto* d = mostra(new EqslUnconfirmedDialog(&b.app, {nuovo_qso({{"call", "I2ABC/SWL"}})},
                                                        QStringLiteral("IK1ABC"), PASSWORD, QStringLiteral("IK1ABC")));
             d->base_eqsl = b.srv.base();
             b.amb.prompt.si_no.enqueue(true);
             d->_upload_swl_log_eqsl();
             return d;
         },
         [](QWidget* w) {
             auto* d = static_cast<EqslUnconfirmedDialog*>(w);
             return d->progresso && d->progresso->isVisible();
         },
         [](QWidget* w) { static_cast<EqslUnconfirmedDialog*>(w)->_upload_swl_log_eqsl(); }},
        {"QSO editor lookup",
         [](Banco& b) -> QWidget* {
             b.app.apri_editor_qso(0);
             auto* ed = b.app.findChildren<QsoEditorDialog*>().last();
             ed->lookup(ServizioLookup::HamQTH);
             return ed;
         },
         [](QWidget* w) { return static_cast<QsoEditorDialog*>(w)->lookup_in_corso() && cursore_occupato(); },
         [](QWidget* w) { static_cast<QsoEditorDialog*>(w)->lookup(ServizioLookup::HamQTH); }},
        {"Add QSO lookup",
         [](Banco& b) -> QWidget* {
             b.app.apri_aggiungi_qso();
             AddQsoWindow* w = b.app._aggiungi_qso_dlg.data();
             w->_aq_call->setText(QStringLiteral("W1AW"));
             w->_aq_lookup(QStringLiteral("hamqth"));
             return w;
         },
         [](QWidget* w) { return static_cast<AddQsoWindow*>(w)->_aq_lookup_in_corso() && cursore_occupato(); },
         [](QWidget* w) { static_cast<AddQsoWindow*>(w)->_aq_lookup(QStringLiteral("hamqth")); }},
        {"QSL-manager batch",
         [](Banco& b) -> QWidget* {
             auto* finestra = new QWidget;
             finestra->show();
             cerca_manager_selezionati(finestra, &b.app, b.app.qsos_caricati, {});
             return finestra;
         },
         [](QWidget* w) {
             auto* r = w->findChild<RicercaManagerBatch*>();
             return r && r->finestra && r->finestra->isVisible() && r->lbl_contatore->text() == QStringLiteral("0 / 2");
         },
         [](QWidget*) {},
         // The label window goes: the batch and its results go with it.
         [](QWidget* w) { delete w; }},
    };
    return c;
}

}  // namespace

TEST(ServiziAsincroni, OgniFinestraRestaViva_EChiusaAMetaChiamataNonRiceveNulla) {
    for (const Chiamata& c : chiamate()) {
        SCOPED_TRACE(c.nome);
        Banco b;
        QPointer<QWidget> w = c.avvia(b);
        ASSERT_TRUE(w);
        ASSERT_TRUE(attendi([&] { return b.srv.numero_richieste() >= 1; }));
        // The call waits on a worker: the UI thread goes on handling events.
        test::SondaLatenza sonda;
        gira(300);
        EXPECT_GT(sonda.battiti(), 10);
        EXPECT_LE(sonda.peggiore_ms(), test::BUCO_MASSIMO_MS);
        EXPECT_TRUE(c.al_lavoro(w));
        // The same button again while the call runs: nothing more is asked.
        const int richieste = b.srv.numero_richieste();
        c.ripeti(w);
        gira(100);
        EXPECT_EQ(b.srv.numero_richieste(), richieste);
        EXPECT_TRUE(c.al_lavoro(w));
        // Closed mid-call: the call is cancelled at once and nothing reaches the window.
        c.chiudi(w);
        ASSERT_TRUE(attendi([] { return lavori_in_corso() == 0; }, 3000));
        attendi([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return !w;
        }, 2000);
        gira(100);
        EXPECT_TRUE(b.amb.prompt.domande.isEmpty() ||
                    (b.amb.prompt.domande.size() == 1 && b.amb.prompt.domande[0].tipo == QStringLiteral("si_no")));
        EXPECT_EQ(b.srv.numero_richieste(), richieste);
        EXPECT_TRUE(b.log_intatto());
        EXPECT_FALSE(cursore_occupato());
    }
}

TEST(ServiziAsincroni, LookupDellaTabellaConCursoreOccupatoEAllaChiusuraDelProgramma) {
    // The QSO table's lookups belong to the main window: they end with the program.
    for (const bool manager : {false, true}) {
        SCOPED_TRACE(manager ? "QSL manager" : "HamQTH");
        Banco b;
        const auto cerca = [&] {
            if (manager) cerca_qsl_manager(b.app, QStringLiteral("W1AW"), 0);
            else cerca_hamqth(b.app, QStringLiteral("W1AW"), 0);
        };
        const auto in_corso = [&] { return manager ? cerca_qsl_manager_in_corso(b.app) : lookup_in_corso(b.app); };
        cerca();
        ASSERT_TRUE(attendi([&] { return b.srv.numero_richieste() == 1; }));
        test::SondaLatenza sonda;
        gira(300);
        EXPECT_LE(sonda.peggiore_ms(), test::BUCO_MASSIMO_MS);
        EXPECT_TRUE(in_corso());
        EXPECT_TRUE(cursore_occupato());
        cerca();
        gira(100);
        EXPECT_EQ(b.srv.numero_richieste(), 1);
        // The program closing: every job is cancelled and awaited.
        EXPECT_TRUE(chiudi_lavori(3000));
        gira(50);
        EXPECT_FALSE(in_corso());
        EXPECT_FALSE(cursore_occupato());
        EXPECT_TRUE(b.amb.prompt.domande.isEmpty());
        EXPECT_TRUE(b.log_intatto());
    }
}

namespace {

// A tqsl stand-in that writes its process id and sleeps.
QString tqsl_dormiente(test::CartellaTemp& tmp) {
    const QString p = tmp.scrivi(QStringLiteral("tqsl"), "#!/bin/sh\necho $$ > '" + tmp.path("pid").toUtf8() +
                                                            "'\nexec sleep 30\n");
    QFile::setPermissions(p, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return p;
}

bool vivo(const QString& pid) { return !pid.isEmpty() && QDir(QStringLiteral("/proc/") + pid).exists(); }

// tqsl's input files in the temporary folder (the test's own, see TMPDIR below).
QStringList file_tqsl() {
    return QDir(QDir::tempPath()).entryList({LotwUploader::PREFISSO_FILE + QStringLiteral("*.adi")}, QDir::Files);
}

}  // namespace

TEST(ServiziAsincroni, TqslCheDormeNonFermaLaFinestra_EChiusaLoFerma) {
    Banco b;
    QDir().mkpath(b.amb.tmp.path("tmp"));
    test::VariabileAmbiente tmpdir("TMPDIR", b.amb.tmp.path("tmp"));
    const QStringList prima = file_tqsl();
    auto* d = mostra(new LotwUploadDialog(&b.app, &b.app.qsos_caricati, {}, tqsl_dormiente(b.amb.tmp),
                                          QStringLiteral("Casa")));
    QPointer<LotwUploadDialog> w(d);
    d->timeout_prova_ms = 60000;
    d->btn_carica->click();
    ASSERT_TRUE(attendi([&] { return QFile::exists(b.amb.tmp.path("pid")); }));
    const QString pid = QString::fromLatin1(test::CartellaTemp::leggi(b.amb.tmp.path("pid"))).trimmed();
    test::SondaLatenza sonda;
    gira(300);
    EXPECT_GT(sonda.battiti(), 10);
    EXPECT_LE(sonda.peggiore_ms(), test::BUCO_MASSIMO_MS);
    EXPECT_EQ(d->log_box->toPlainText(), T("lw_in_corso"));  // "Avvio tqsl in corso…"
    EXPECT_FALSE(d->btn_carica->isEnabled());
    EXPECT_TRUE(vivo(pid));
    EXPECT_EQ(file_tqsl().size(), prima.size() + 1);
    d->close();
    ASSERT_TRUE(attendi([] { return lavori_in_corso() == 0; }, 3000));
    EXPECT_FALSE(vivo(pid));  // tqsl was ended
    EXPECT_EQ(file_tqsl(), prima);  // its input file went with it
    gira(50);
    EXPECT_FALSE(w);
    EXPECT_TRUE(b.amb.prompt.domande.isEmpty());
}

TEST(ServiziAsincroni, UscireDalProgrammaAMetaUploadFermaTqsl) {
    auto amb = std::make_unique<test::AmbienteFinestra>();
    QDir().mkpath(amb->tmp.path("tmp"));
    test::VariabileAmbiente tmpdir("TMPDIR", amb->tmp.path("tmp"));
    amb->app.qsos_caricati << nuovo_qso({{"call", "W1AW"}, {"qso_date", "20240101"}});
    Profili p = Profili::object();
    p["Casa"] = {{"lotw_tqsl_path", tqsl_dormiente(amb->tmp).toStdString()}, {"lotw_station_location", "Casa"}};
    ASSERT_TRUE(amb->usa_profili(p, QStringLiteral("Casa")));
    amb->app.apri_lotw_upload();
    auto* d = amb->app.findChild<LotwUploadDialog*>();
    ASSERT_TRUE(d);
    d->btn_carica->click();
    ASSERT_TRUE(attendi([&] { return QFile::exists(amb->tmp.path("pid")); }));
    const QString pid = QString::fromLatin1(test::CartellaTemp::leggi(amb->tmp.path("pid"))).trimmed();
    ASSERT_TRUE(vivo(pid));
    ASSERT_EQ(file_tqsl().size(), 1);
    EXPECT_TRUE(amb->prompt.domande.isEmpty());
    // The main window goes with its upload window open: the job is cancelled
    // with it, tqsl ended and its input file removed; nothing is waited for
    // on the way out.
    const QString cartella = amb->tmp.path("tmp");
    amb->app.close();
    amb.reset();
    ASSERT_TRUE(attendi([] { return lavori_in_corso() == 0; }, 3000));
    EXPECT_FALSE(vivo(pid));
    EXPECT_TRUE(QDir(cartella).entryList({LotwUploader::PREFISSO_FILE + QStringLiteral("*.adi")}, QDir::Files).isEmpty());
    gira(50);  // nothing is delivered to what has gone
}

TEST(ServiziAsincroni, UnaRichiestaSulThreadUiESegnalata) {
    ServerHttpLoopback srv([](const ServerHttpLoopback::Richiesta&) { return ServerHttpLoopback::Risposta{}; });
    QStringList segnalate;
    const auto prima = imposta_sentinella_thread_ui([&](const QString& host) { segnalate << host; });
    const QUrl url(srv.base() + QStringLiteral("/x"));
    EXPECT_TRUE(ClientHttpQt().get(url, {}, 5000).ok);  // it still works, but it is reported
    bool finito = false;
    in_sottofondo(
        nullptr, [url](const ContestoLavoro&) { return ClientHttpQt().get(url, {}, 5000).ok; },
        [](bool ok) { EXPECT_TRUE(ok); }, [&] { finito = true; });
    EXPECT_TRUE(attendi([&] { return finito; }));
    imposta_sentinella_thread_ui(prima);
    EXPECT_EQ(segnalate, QStringList{QStringLiteral("127.0.0.1")});
}
