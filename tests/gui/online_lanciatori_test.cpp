// The online-service launchers: the log test first, then the refusal when the
// active profile lacks a login value, then the window.
#include "config.h"
#include "gui/main_window.h"
#include "gui/main_window_online.h"

#include "ambiente_finestra.h"

#include <QLineEdit>
#include <gtest/gtest.h>

using namespace zok;

namespace {

struct Banco {
    test::AmbienteFinestra amb;
    BrannocApp& app = amb.app;
    explicit Banco(const ProfileRecord& profilo, bool con_log = true) {
        Profili p = Profili::object();
        p["Casa"] = profilo;
        EXPECT_TRUE(amb.usa_profili(p, QStringLiteral("Casa")));
        if (con_log) {
            auto q = std::make_shared<QsoRecord>();
            q->set(u"call", QStringLiteral("IK0AAA"));
            app.qsos_caricati << q;
        }
    }
};

ProfileRecord completo() {
    return ProfileRecord{{"callsign", "IU0ABC"},       {"lotw_username", "iu0abc"}, {"lotw_password", "pw1"},
                         {"eqsl_username", "IU0ABC"},  {"eqsl_password", "pw2"},    {"eqsl_qth_nickname", "Casa"}};
}

struct Scaricamento {
    const char* nome;
    void (BrannocApp::*lancia)();
    Lanciatori::Costruttore Lanciatori::*slot;
    const char* chiave_mancante;
    const char* rifiuto;
};

const Scaricamento SCARICAMENTI[] = {
    {"apri_lotw_download", &BrannocApp::apri_lotw_download, &Lanciatori::lotw_download, "lotw_password",
     "lwd_no_config"},
    {"apri_lotw_allinea", &BrannocApp::apri_lotw_allinea, &Lanciatori::lotw_allinea, "lotw_username",
     "lwd_no_config"},
    {"apri_eqsl_download", &BrannocApp::apri_eqsl_download, &Lanciatori::eqsl_download, "eqsl_password",
     "eqd_no_config"},
};

}  // namespace

TEST(LanciatoriOnline, ScaricamentiRifiutanoSenzaLoginEApronoLaFinestraDopoIControlli) {
    for (const Scaricamento& s : SCARICAMENTI) {
        SCOPED_TRACE(s.nome);
        {  // a login value missing (blank counts as missing): the refusal, no window
            ProfileRecord p = completo();
            p[s.chiave_mancante] = "   ";
            Banco b(p);
            int fatte = 0;
            b.app.lanciatori.*s.slot = [&fatte](BrannocApp&) -> QWidget* { ++fatte; return nullptr; };
            (b.app.*s.lancia)();
            ASSERT_EQ(b.amb.prompt.domande.size(), 1);
            EXPECT_EQ(b.amb.prompt.domande[0].tipo, QStringLiteral("avviso"));
            EXPECT_EQ(b.amb.prompt.domande[0].titolo, T("attenzione"));
            EXPECT_EQ(b.amb.prompt.domande[0].testo, T(s.rifiuto));
            EXPECT_EQ(fatte, 0);
        }
        {  // complete, no log needed: the window from its slot
            Banco b(completo(), false);
            QPointer<QWidget> aperta;
            b.app.lanciatori.*s.slot = [&aperta](BrannocApp& app) -> QWidget* {
                aperta = new QWidget(&app, Qt::Window);
                return aperta;
            };
            (b.app.*s.lancia)();
            EXPECT_TRUE(b.amb.prompt.domande.isEmpty());
            ASSERT_TRUE(aperta);
            EXPECT_TRUE(aperta->isVisible());
            EXPECT_TRUE(aperta->testAttribute(Qt::WA_DeleteOnClose));
            delete aperta;
        }
        {  // complete, the window not there yet: said once, nothing else
            Banco b(completo());
            b.app.lanciatori.*s.slot = {};
            (b.app.*s.lancia)();
            ASSERT_EQ(b.amb.prompt.domande.size(), 1);
            EXPECT_EQ(b.amb.prompt.domande[0].testo, T("cmd_non_disponibile", {{"comando", s.nome}}));
        }
    }
}

TEST(LanciatoriOnline, IlLoginLetto) {
    ProfileRecord p = completo();
    p["callsign"] = "";
    p["lotw_username"] = "  iu0abc  ";
    Banco b(p);
    b.app.entry_owner->setText(QStringLiteral(" IU0XYZ "));
    const LoginLotw l = login_lotw(b.app);
    EXPECT_EQ(l.username, QStringLiteral("iu0abc"));
    EXPECT_EQ(l.password, QStringLiteral("pw1"));
    EXPECT_EQ(l.callsign, QStringLiteral("IU0XYZ"));  // the own-call entry when the profile has none
    EXPECT_EQ(l.profilo, QStringLiteral("Casa"));
    const LoginEqsl e = login_eqsl(b.app);
    EXPECT_EQ(e.nickname, QStringLiteral("Casa"));
    // Without an active profile nothing is read.
    b.app.profilo_attivo.reset();
    EXPECT_FALSE(login_lotw(b.app).completo());
    EXPECT_FALSE(login_eqsl(b.app).completo());
}

namespace {

struct Caricamento {
    const char* nome;
    void (BrannocApp::*lancia)();
    QList<const char*> necessarie;  // each one blank alone gives the refusal
    const char* rifiuto;
};

ProfileRecord tutto_caricamenti() {
    return ProfileRecord{{"callsign", "IU0ABC"},
                         {"cloudlog_url", "https://log.example"},
                         {"cloudlog_api_key", "cl-key"},
                         {"cloudlog_station", "1"},
                         {"clublog_email", "a@b.it"},
                         {"clublog_password", "cbpw"},
                         {"clublog_api_key", ""},
                         {"lotw_tqsl_path", "/usr/bin/tqsl"},
                         {"lotw_station_location", "Casa"},
                         {"eqsl_username", "IU0ABC"},
                         {"eqsl_password", "eqpw"},
                         {"eqsl_qth_nickname", ""},
                         {"qo100_api_key", "qo-key"}};
}

const Caricamento CARICAMENTI[] = {
    {"apri_cloudlog_upload", &BrannocApp::apri_cloudlog_upload,
     {"cloudlog_url", "cloudlog_api_key", "cloudlog_station"}, "cl_no_config"},
    {"apri_clublog_upload", &BrannocApp::apri_clublog_upload, {"clublog_email", "clublog_password", "callsign"},
     "cb_no_config"},
    {"apri_lotw_upload", &BrannocApp::apri_lotw_upload, {"lotw_tqsl_path", "lotw_station_location"}, "lw_no_config"},
    {"apri_eqsl_upload", &BrannocApp::apri_eqsl_upload, {"eqsl_username", "eqsl_password"}, "eq_no_config"},
    {"apri_qo100_upload", &BrannocApp::apri_qo100_upload, {"qo100_api_key"}, "qo100_no_config"},
};

}  // namespace

TEST(LanciatoriOnline, CaricamentiProvanoPrimaIlLogPoiIlProfilo) {
    for (const Caricamento& c : CARICAMENTI) {
        SCOPED_TRACE(c.nome);
        {  // no log: the log warning, even with a profile lacking everything
            Banco b(ProfileRecord::object(), false);
            (b.app.*c.lancia)();
            ASSERT_EQ(b.amb.prompt.domande.size(), 1);
            EXPECT_EQ(b.amb.prompt.domande[0].tipo, QStringLiteral("avviso"));
            EXPECT_EQ(b.amb.prompt.domande[0].titolo, T("attenzione"));
            EXPECT_EQ(b.amb.prompt.domande[0].testo, T("warn_carica_prima"));
        }
        for (const char* chiave : c.necessarie) {
            SCOPED_TRACE(chiave);
            ProfileRecord p = tutto_caricamenti();
            p[chiave] = " ";
            Banco b(p);
            (b.app.*c.lancia)();
            ASSERT_EQ(b.amb.prompt.domande.size(), 1);
            EXPECT_EQ(b.amb.prompt.domande[0].titolo, T("attenzione"));
            EXPECT_EQ(b.amb.prompt.domande[0].testo, T(c.rifiuto));
        }
        {  // no active profile at all
            Banco b(tutto_caricamenti());
            b.app.profilo_attivo.reset();
            (b.app.*c.lancia)();
            ASSERT_EQ(b.amb.prompt.domande.size(), 1);
            EXPECT_EQ(b.amb.prompt.domande[0].testo, T(c.rifiuto));
        }
    }
}

TEST(LanciatoriOnline, IValoriFacoltativiNonRifiutano) {
    // Club Log: the call from the own-call entry, no API key; QO-100: no call,
    // no locator.
    ProfileRecord p = tutto_caricamenti();
    p["callsign"] = "";
    Banco b(p);
    b.app.entry_owner->setText(QStringLiteral("IU0XYZ"));
    b.app.apri_clublog_upload();
    b.app.entry_owner->clear();
    b.app.apri_qo100_upload();
    for (const test::Domanda& d : b.amb.prompt.domande) {
        EXPECT_NE(d.testo, T("cb_no_config"));
        EXPECT_NE(d.testo, T("qo100_no_config"));
    }
}
