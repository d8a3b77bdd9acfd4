// The Full sync chooser: its ticks from and to the profile, and the
// launchers it schedules.
#include "config.h"
#include "gui/dialogs/online_dialogs_sync.h"
#include "gui/main_window.h"
#include "gui/main_window_online.h"
#include "platform/pianificatore.h"

#include "ambiente_finestra.h"

#include <QCheckBox>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace zok;

namespace {

struct Banco {
    test::AmbienteFinestra amb;
    BrannocApp& app = amb.app;
    explicit Banco(const ProfileRecord& profilo, bool con_log = true) {
        Profili p = Profili::object();
        p["Altro"] = ProfileRecord{{"callsign", "IK0ZZZ"}};
        p["Casa"] = profilo;
        EXPECT_TRUE(amb.usa_profili(p, QStringLiteral("Casa")));
        if (con_log) {
            auto q = std::make_shared<QsoRecord>();
            q->set(u"call", QStringLiteral("IK0AAA"));
            app.qsos_caricati << q;
        }
    }
    SyncCompletoDialog* apri() {
        app.apri_sync_completo();
        const auto tutte = app.findChildren<SyncCompletoDialog*>();
        return tutte.isEmpty() ? nullptr : tutte.last();
    }
    nlohmann::ordered_json flags() { return carica_profili(app.profili_path)["Casa"]["sync_flags"]; }
};

QList<bool> spunte(SyncCompletoDialog* d) {
    QList<bool> out;
    for (QCheckBox* c : d->caselle) out << c->isChecked();
    return out;
}

}  // namespace

TEST(SyncCompleto, SenzaLogAvvisa) {
    Banco b(ProfileRecord::object(), false);
    EXPECT_EQ(b.apri(), nullptr);
    ASSERT_EQ(b.amb.prompt.domande.size(), 1);
    EXPECT_EQ(b.amb.prompt.domande[0].testo, T("warn_carica_prima"));
}

TEST(SyncCompleto, LeSpunteDalProfilo) {
    struct Caso {
        const char* nome;
        nlohmann::ordered_json flags;
        QList<bool> attese;
    };
    const Caso casi[] = {
        {"assente", nullptr, {true, true, true, true, true, true}},
        {"non una mappa", "sì", {true, true, true, true, true, true}},
        {"alcune", {{"up_clublog", false}, {"dl_eqsl", false}}, {true, false, true, true, true, false}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        ProfileRecord p = ProfileRecord::object();
        if (!c.flags.is_null()) p["sync_flags"] = c.flags;
        Banco b(p);
        SyncCompletoDialog* d = b.apri();
        ASSERT_TRUE(d);
        EXPECT_TRUE(d->isVisible());
        EXPECT_TRUE(d->isModal());
        EXPECT_EQ(d->windowTitle(), T("sync_titolo"));
        EXPECT_EQ(spunte(d), c.attese);
        EXPECT_EQ(d->caselle[4]->text(), T("menu_allinea_lotw"));
        d->close();
    }
}

TEST(SyncCompleto, NessunaSpuntaSalvaSeiFalsiEResta) {
    PianificatoreManuale tempo;
    Banco b(ProfileRecord::object());
    SyncCompletoDialog* d = b.apri();
    ASSERT_TRUE(d);
    test::salva_png(d, "sync_completo.png");
    for (QCheckBox* c : d->caselle) c->setChecked(false);
    d->findChild<QPushButton*>(QStringLiteral("sync_avvia"))->click();
    ASSERT_EQ(b.amb.prompt.domande.size(), 1);
    EXPECT_EQ(b.amb.prompt.domande[0].tipo, QStringLiteral("info"));
    EXPECT_EQ(b.amb.prompt.domande[0].titolo, T("sync_titolo"));
    EXPECT_EQ(b.amb.prompt.domande[0].testo, T("sync_nessuno"));
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(tempo.in_attesa(), 0);
    const nlohmann::ordered_json atteso = {{"up_cloudlog", false}, {"up_clublog", false}, {"up_lotw", false},
                                           {"up_eqsl", false},     {"dl_lotw", false},    {"dl_eqsl", false}};
    EXPECT_EQ(b.flags(), atteso);
    // The other profile is untouched, and the next chooser opens unticked.
    EXPECT_EQ(carica_profili(b.app.profili_path)["Altro"]["callsign"], "IK0ZZZ");
    d->close();
    SyncCompletoDialog* d2 = b.apri();
    ASSERT_TRUE(d2);
    EXPECT_EQ(spunte(d2), (QList<bool>{false, false, false, false, false, false}));
}

TEST(SyncCompleto, ChiudiNonSalvaNulla) {
    Banco b(ProfileRecord::object());
    SyncCompletoDialog* d = b.apri();
    ASSERT_TRUE(d);
    d->caselle[0]->setChecked(false);
    d->findChild<QPushButton*>(QStringLiteral("sync_chiudi"))->click();
    EXPECT_TRUE(b.flags().is_null());
}

TEST(SyncCompleto, ILanciatoriA100PoiOgni500AncheDopoUnRifiuto) {
    PianificatoreManuale tempo;
    Banco b(ProfileRecord::object());  // no login: every launcher refuses
    SyncCompletoDialog* d = b.apri();
    ASSERT_TRUE(d);
    QPointer<SyncCompletoDialog> guardia = d;
    d->caselle[2]->setChecked(false);  // up_lotw
    d->caselle[3]->setChecked(false);  // up_eqsl
    d->findChild<QPushButton*>(QStringLiteral("sync_avvia"))->click();
    EXPECT_FALSE(d->isVisible());
    EXPECT_TRUE(b.amb.prompt.domande.isEmpty());
    EXPECT_EQ(b.flags()["up_lotw"], false);
    EXPECT_EQ(b.flags()["up_cloudlog"], true);
    const char* attesi[] = {"cl_no_config", "cb_no_config", "lwd_no_config", "eqd_no_config"};
    tempo.avanza(99);
    EXPECT_TRUE(b.amb.prompt.domande.isEmpty());
    tempo.avanza(1);  // 100 ms
    ASSERT_EQ(b.amb.prompt.domande.size(), 1);
    for (int i = 1; i < 4; ++i) {
        tempo.avanza(499);
        EXPECT_EQ(b.amb.prompt.domande.size(), i);
        tempo.avanza(1);  // 600, 1100, 1600 ms
        ASSERT_EQ(b.amb.prompt.domande.size(), i + 1);
    }
    for (int i = 0; i < 4; ++i) EXPECT_EQ(b.amb.prompt.domande[i].testo, T(attesi[i]));
    EXPECT_EQ(tempo.in_attesa(), 0);
}
