// The HamQTH and QRZ lookups of the QSO table, against a loopback server
// playing each service, and the result window that copies values into the
// QSO it was opened for.
#include "config.h"
#include "gui/dialogs/online_dialogs.h"
#include "gui/main_window.h"
#include "gui/main_window_online.h"
#include "gui/qso_table_model.h"
#include "net/hamqth.h"
#include "net/qrz.h"

#include "ambiente_finestra.h"
#include "attendi.h"
#include "http_server.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <gtest/gtest.h>

using namespace zok;
using zok::test::ServerHttpLoopback;

namespace {

const QString PASSWORD = QStringLiteral("s3gr&to+");

ServerHttpLoopback::Risposta xml(const QByteArray& corpo) {
    return ServerHttpLoopback::Risposta{200, "OK", {{"Content-Type", "text/xml"}}, corpo};
}

const QByteArray HQ_SESSIONE = "<HamQTH><session><session_id>abc123</session_id></session></HamQTH>";
const QByteArray HQ_TROVATO =
    "<HamQTH><search><callsign>OK2CQR</callsign><nick>Petr</nick><qth>Neratovice</qth>"
    "<country>Czech Republic</country><itu>28</itu><cq>15</cq><grid>JO70</grid><continent>EU</continent>"
    "<qsl_via>Fish &amp; Chips</qsl_via><lotw>Y</lotw><eqsl>Y</eqsl><birth_year>1982</birth_year></search></HamQTH>";
const QByteArray QRZ_CHIAVE = "<QRZDatabase><Session><Key>k1</Key></Session></QRZDatabase>";
const QByteArray QRZ_TROVATO =
    "<QRZDatabase><Callsign><call>W1AW</call><fname>Hiram</fname><name>Maxim</name><addr2>Newington</addr2>"
    "<state>CT</state><country>United States</country><grid>FN31</grid></Callsign>"
    "<Session><Key>k1</Key></Session></QRZDatabase>";

// One service on a loopback server: logins answer their session, lookups
// answer `lookup`; the seam makes real clients pointed at it.
struct Servizio {
    QByteArray lookup = HQ_TROVATO;
    ServerHttpLoopback srv{[this](const ServerHttpLoopback::Richiesta& r) {
        if (r.query.startsWith("u=")) return xml(HQ_SESSIONE);
        if (r.query.startsWith("username=")) return xml(QRZ_CHIAVE);
        return xml(lookup);
    }};
    Servizio() {
        imposta_fabbrica_lookup([this](ServizioLookup s, const QString& u, const QString& p) -> std::unique_ptr<ClientLookup> {
            if (s == ServizioLookup::HamQTH) return std::make_unique<HamQTHClient>(u, p, srv.base() + "/xml.php");
            return std::make_unique<QRZClient>(u, p, srv.base() + "/xml/current/");
        });
    }
    ~Servizio() { imposta_fabbrica_lookup({}); }
};

QsoPtr qso(const char* call, const char* data) {
    auto q = std::make_shared<QsoRecord>();
    q->set(u"call", QString::fromLatin1(call));
    q->set(u"qso_date", QString::fromLatin1(data));
    q->set(u"time_on", QStringLiteral("1200"));
    return q;
}

struct Banco {
    test::AmbienteFinestra amb;
    BrannocApp& app = amb.app;
    explicit Banco(bool con_login = true) {
        Profili p = Profili::object();
        p["Casa"] = ProfileRecord::object();
        if (con_login) {
            p["Casa"]["hamqth_username"] = " ik1abc ";
            p["Casa"]["hamqth_password"] = PASSWORD.toStdString();
            p["Casa"]["qrz_username"] = "ik1abc";
            p["Casa"]["qrz_password"] = PASSWORD.toStdString();
        }
        EXPECT_TRUE(amb.usa_profili(p, QStringLiteral("Casa")));
        app.qsos_caricati << qso("OK2CQR", "20240101") << qso("W1AW", "20240202");
        app._aggiorna_tree();
    }
};

// Runs `azione` on the result window once it is the modal window, then
// closes it; `visto` says whether it came.
struct AllaFinestra {
    QTimer timer;
    bool visto = false;
    explicit AllaFinestra(std::function<void(HamQTHDialog*)> azione) {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this, azione] {
            auto* d = qobject_cast<HamQTHDialog*>(QApplication::activeModalWidget());
            if (!d) return;
            timer.stop();
            visto = true;
            azione(d);
            d->reject();
        });
        timer.start();
    }
};

// The lookup runs on a worker: waits, bounded, for its answer to be handled.
void attendi_ricerca(BrannocApp& app) { ASSERT_TRUE(test::attendi([&] { return !lookup_in_corso(app); }, 10000)); }

QString testo_di(QWidget* w, const char* nome) {
    auto* l = w->findChild<QLabel*>(QString::fromLatin1(nome));
    return l ? l->text() : QStringLiteral("<assente>");
}

}  // namespace

TEST(LookupOnline, SenzaLoginAvvisaEDaNessunaRichiesta) {
    Servizio s;
    Banco b(false);
    cerca_hamqth(b.app, QStringLiteral("  "), 0);  // an empty call does nothing at all
    EXPECT_TRUE(b.amb.prompt.domande.isEmpty());
    b.app._cerca_hamqth(QStringLiteral("OK2CQR"), 0);
    b.app._cerca_qrz(QStringLiteral("OK2CQR"), 0);
    ASSERT_EQ(b.amb.prompt.domande.size(), 2);
    EXPECT_EQ(b.amb.prompt.domande[0].tipo, QStringLiteral("avviso"));
    EXPECT_EQ(b.amb.prompt.domande[0].titolo, T("attenzione"));
    EXPECT_EQ(b.amb.prompt.domande[0].testo, T("hqth_no_config"));
    EXPECT_EQ(b.amb.prompt.domande[1].testo, T("qrz_no_config"));
    EXPECT_EQ(s.srv.numero_richieste(), 0);
}

TEST(LookupOnline, NonTrovatoEErroriNeiBoxDelServizio) {
    struct Caso {
        ServizioLookup servizio;
        QByteArray risposta;
        const char* tipo;
        QString titolo;
        QString testo;
    };
    const QString qrz = QStringLiteral("QRZ.com");
    const Caso casi[] = {
        {ServizioLookup::HamQTH, "<HamQTH><session><error>Callsign not found</error></session></HamQTH>", "info",
         T("hqth_titolo"), T("hqth_non_trovato")},
        {ServizioLookup::HamQTH, "<HamQTH><session><error>Quota exceeded</error></session></HamQTH>", "errore",
         QStringLiteral("HamQTH"), T("hqth_login_err", {{"msg", "Quota exceeded"}})},
        {ServizioLookup::QRZ, "<QRZDatabase><Session><Error>Not found: ZZ9ZZ</Error></Session></QRZDatabase>", "info",
         qrz, T("lookup_non_trovato")},
        {ServizioLookup::QRZ, "<QRZDatabase><Session><Error>Subscription required</Error></Session></QRZDatabase>",
         "errore", qrz, T("qrz_login_err", {{"msg", "Subscription required"}})},
    };
    for (const Caso& c : casi) {
        Servizio s;
        s.lookup = c.risposta;
        Banco b;
        AllaFinestra mai([](HamQTHDialog*) {});
        if (c.servizio == ServizioLookup::HamQTH) cerca_hamqth(b.app, QStringLiteral("ZZ9ZZ"), 0);
        else cerca_qrz(b.app, QStringLiteral("ZZ9ZZ"), 0);
        attendi_ricerca(b.app);
        EXPECT_FALSE(mai.visto);
        ASSERT_EQ(b.amb.prompt.domande.size(), 1);
        EXPECT_EQ(b.amb.prompt.domande[0].tipo, QString::fromLatin1(c.tipo));
        EXPECT_EQ(b.amb.prompt.domande[0].titolo, c.titolo);
        EXPECT_EQ(b.amb.prompt.domande[0].testo, c.testo);
    }
}

TEST(LookupOnline, ErroreDiReteSenzaSegreti) {
    Banco b;
    {
        // A server that closes at once: the address of a stopped one.
        QString base;
        {
            ServerHttpLoopback morto([](const ServerHttpLoopback::Richiesta&) { return ServerHttpLoopback::Risposta{}; });
            base = morto.base();
        }
        imposta_fabbrica_lookup([base](ServizioLookup, const QString& u, const QString& p) -> std::unique_ptr<ClientLookup> {
            return std::make_unique<HamQTHClient>(u, p, base + "/xml.php");
        });
        cerca_hamqth(b.app, QStringLiteral("OK2CQR"), 0);
        attendi_ricerca(b.app);
        imposta_fabbrica_lookup({});
    }
    ASSERT_EQ(b.amb.prompt.domande.size(), 1);
    const test::Domanda& d = b.amb.prompt.domande[0];
    EXPECT_EQ(d.tipo, QStringLiteral("errore"));
    EXPECT_EQ(d.titolo, QStringLiteral("HamQTH"));
    EXPECT_FALSE(d.testo.contains(PASSWORD));
    EXPECT_FALSE(d.testo.contains(QStringLiteral("s3gr")));
    EXPECT_FALSE(d.testo.contains(QStringLiteral("xml.php")));
}

TEST(LookupOnline, IlRecordApreLaFinestraConIValori) {
    Servizio s;
    Banco b;
    AllaFinestra f([](HamQTHDialog* d) {
        EXPECT_EQ(d->windowTitle(), T("hqth_titolo"));
        EXPECT_EQ(d->width(), 480);
        EXPECT_EQ(testo_di(d, "hq_call"), QStringLiteral("📡 OK2CQR"));
        EXPECT_EQ(testo_di(d, "hq_nick"), QStringLiteral("Petr"));
        EXPECT_EQ(testo_di(d, "hq_val_qsl_via"), QStringLiteral("Fish & Chips"));  // the entity decoded
        EXPECT_EQ(testo_di(d, "hq_val_grid"), QStringLiteral("JO70"));
        EXPECT_EQ(testo_di(d, "hq_anno"), QStringLiteral("Anno licenza: 1982"));
        EXPECT_TRUE(d->findChild<QLabel*>(QStringLiteral("hq_badge_lotw")));
        EXPECT_TRUE(d->findChild<QLabel*>(QStringLiteral("hq_badge_eqsl")));
        QStringList etichette;
        for (const auto& a : d->applicabili()) etichette << a.bottone->text();
        EXPECT_EQ(etichette, (QStringList{QStringLiteral("← Nome op."), QStringLiteral("← Locator"),
                                          QStringLiteral("← QSL via"), QStringLiteral("← Country")}));
        test::salva_png(d, "hamqth_dialog.png");
    });
    cerca_hamqth(b.app, QStringLiteral("ok2cqr "), 0);
    attendi_ricerca(b.app);
    EXPECT_TRUE(f.visto);
    EXPECT_TRUE(b.amb.prompt.domande.isEmpty());
    // The record went through the login and one lookup.
    ASSERT_EQ(s.srv.numero_richieste(), 2);
    EXPECT_TRUE(s.srv.richieste()[1].query.contains("callsign=OK2CQR"));
}

TEST(LookupOnline, QrzSenzaDistintiviEConIlNomeProprio) {
    Servizio s;
    s.lookup = QRZ_TROVATO;
    Banco b;
    AllaFinestra f([](HamQTHDialog* d) {
        EXPECT_EQ(testo_di(d, "hq_call"), QStringLiteral("📡 W1AW"));
        EXPECT_EQ(testo_di(d, "hq_val_qth"), QStringLiteral("Newington, CT"));
        EXPECT_FALSE(d->findChild<QLabel*>(QStringLiteral("hq_badge_lotw")));
        EXPECT_FALSE(d->findChild<QLabel*>(QStringLiteral("hq_anno")));
        ASSERT_FALSE(d->applicabili().isEmpty());
        EXPECT_EQ(d->applicabili()[0].campo, QStringLiteral("name"));
        EXPECT_EQ(d->applicabili()[0].valore, QStringLiteral("Hiram"));
    });
    cerca_qrz(b.app, QStringLiteral("W1AW"), 1);
    attendi_ricerca(b.app);
    EXPECT_TRUE(f.visto);
}

TEST(LookupOnline, ApplicaScriveNelQsoGiustoAncheDopoUnRiordino) {
    Banco b;
    const QsoPtr a = b.app.qsos_caricati[0];
    const QsoPtr w1aw = b.app.qsos_caricati[1];
    LookupRecord info;
    info[QStringLiteral("callsign")] = QStringLiteral("W1AW");
    info[QStringLiteral("grid")] = QStringLiteral("FN31pr");
    info[QStringLiteral("nick")] = QStringLiteral("Hiram");
    HamQTHDialog d(&b.app, info, QStringLiteral("W1AW"), 1);
    ASSERT_EQ(d.applicabili().size(), 2);  // only the values present
    // Meanwhile another window re-sorts the log: index 1 is now OK2CQR.
    std::reverse(b.app.qsos_caricati.begin(), b.app.qsos_caricati.end());
    b.app._aggiorna_tree();
    b.app._log_modificato = false;
    d.applicabili()[1].bottone->click();
    EXPECT_EQ(w1aw->get(u"gridsquare"), QStringLiteral("FN31pr"));
    EXPECT_EQ(a->get(u"gridsquare"), QString());
    EXPECT_TRUE(b.app._log_modificato);
    ASSERT_EQ(b.amb.prompt.domande.size(), 1);
    EXPECT_EQ(b.amb.prompt.domande[0].tipo, QStringLiteral("info"));
    EXPECT_EQ(b.amb.prompt.domande[0].titolo, QStringLiteral("Applicato"));
    EXPECT_EQ(b.amb.prompt.domande[0].testo, QStringLiteral("Locator → FN31pr"));
    // An existing value is overwritten; a second field applies too.
    d.applicabili()[0].bottone->click();
    EXPECT_EQ(w1aw->get(u"name"), QStringLiteral("Hiram"));

    // The QSO deleted from the log: the error box, nothing written.
    b.app.qsos_caricati.removeAll(w1aw);
    b.app._aggiorna_tree();
    w1aw->set(u"gridsquare", QString());
    d.applicabili()[1].bottone->click();
    EXPECT_EQ(w1aw->get(u"gridsquare"), QString());
    EXPECT_EQ(b.amb.prompt.domande.last().tipo, QStringLiteral("errore"));
    EXPECT_EQ(b.amb.prompt.domande.last().titolo, T("dxc_errore"));
}

TEST(LookupOnline, SenzaIndiceNessunBottoneDiApplica) {
    Banco b;
    LookupRecord info;
    info[QStringLiteral("callsign")] = QStringLiteral("W1AW");
    info[QStringLiteral("grid")] = QStringLiteral("FN31");
    HamQTHDialog d(&b.app, info, QStringLiteral("W1AW"), std::nullopt);
    EXPECT_TRUE(d.applicabili().isEmpty());
    EXPECT_TRUE(d.findChildren<QPushButton*>(QRegularExpression(QStringLiteral("^hq_applica_"))).isEmpty());
    // An index that is not in the active list: the buttons answer the error box.
    HamQTHDialog fuori(&b.app, info, QStringLiteral("W1AW"), 7);
    ASSERT_EQ(fuori.applicabili().size(), 1);
    fuori.applicabili()[0].bottone->click();
    ASSERT_EQ(b.amb.prompt.domande.size(), 1);
    EXPECT_EQ(b.amb.prompt.domande[0].tipo, QStringLiteral("errore"));
}

TEST(LookupOnline, SuggerimentoHamQTH) {
    Servizio s;
    Banco b;
    b.app._hint_hamqth();  // nothing selected: how to use it
    ASSERT_EQ(b.amb.prompt.domande.size(), 1);
    EXPECT_EQ(b.amb.prompt.domande[0].titolo, QStringLiteral("📡 HamQTH"));
    EXPECT_TRUE(b.amb.prompt.domande[0].testo.startsWith(QStringLiteral("Seleziona un QSO nella griglia, poi:\n\n")));
    EXPECT_EQ(s.srv.numero_richieste(), 0);
    // A selected row: its call is looked up and the window opens for it.
    b.app.tree->selectRow(0);
    QsoPtr atteso;
    for (int r = 0; r < 2; ++r)
        if (b.app.tree->selectionModel()->isRowSelected(r, {})) atteso = b.app._qsos_attivi()[b.app._modello_tree->indice(r)];
    ASSERT_TRUE(atteso);
    QsoPtr visto;
    AllaFinestra f([&visto](HamQTHDialog* d) { visto = d->qso(); });
    b.app._hint_hamqth();
    attendi_ricerca(b.app);
    EXPECT_TRUE(f.visto);
    EXPECT_EQ(visto, atteso);
    EXPECT_TRUE(s.srv.richieste().last().query.contains(("callsign=" + atteso->get(u"call")).toUtf8()));
}

TEST(LookupOnline, MarkupNeiCampiMostratoComeTestoSemplice) {
    // Entity-encoded markup, decoded once for the log, is drawn as the
    // characters it is, never as a red banner or an image.
    Servizio s;
    s.lookup = "<HamQTH><search><callsign>OK2CQR</callsign><nick>&lt;b&gt;Petr&lt;/b&gt;</nick>"
               "<qth>&lt;img src=&quot;http://x.example/p.png&quot; width=900&gt;</qth>"
               "<qsl_via>&lt;font color=red size=7&gt;PAY HERE&lt;/font&gt;</qsl_via>"
               "<birth_year>&lt;i&gt;1982</birth_year></search></HamQTH>";
    Banco b;
    AllaFinestra f([](HamQTHDialog* d) {
        EXPECT_EQ(testo_di(d, "hq_val_qsl_via"), QStringLiteral("<font color=red size=7>PAY HERE</font>"));
        EXPECT_EQ(testo_di(d, "hq_nick"), QStringLiteral("<b>Petr</b>"));
        EXPECT_EQ(testo_di(d, "hq_val_qth"), QStringLiteral("<img src=\"http://x.example/p.png\" width=900>"));
        for (const char* nome : {"hq_call", "hq_nick", "hq_val_qth", "hq_val_qsl_via", "hq_anno"}) {
            auto* l = d->findChild<QLabel*>(QString::fromLatin1(nome));
            ASSERT_TRUE(l) << nome;
            EXPECT_EQ(l->textFormat(), Qt::PlainText) << nome;
        }
        // The window keeps its width: no image pushed the buttons away.
        EXPECT_EQ(d->width(), 480);
        test::salva_png(d, "hamqth_dialog_markup.png");
    });
    cerca_hamqth(b.app, QStringLiteral("OK2CQR"), 0);
    attendi_ricerca(b.app);
    EXPECT_TRUE(f.visto);
}
