// The rig bar and the radio windows against real sources: SDR Console's CAT
// protocol on a scripted pty peer, and OmniRig over the fake COM server.
#include "config.h"
#include "gui/dialogs/radio_display.h"
#include "gui/dialogs/radio_settings.h"
#include "gui/main_window.h"
#include "platform/pianificatore.h"
#include "radio/omnirig.h"
#include "radio/sdrconsole.h"
#include "utils/log_profili.h"
#include "utils/scrittura_atomica.h"

#include "ambiente_finestra.h"
#include "attendi_rig.h"
#include "cat_peer.h"
#include "fake_rig.h"
#include "disco_pieno.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <cerrno>
#include <gtest/gtest.h>

using namespace zok;
using zok::test::DiscoPieno;

namespace {

struct Banco {
    PianificatoreManuale p;
    test::AmbienteFinestra amb;
    BrannocApp& w = amb.app;
    Banco() {
        imposta_lingua(QStringLiteral("IT"));
        w.profili_path = amb.tmp.path() + QStringLiteral("/profili.json");
        // The rig is read on its worker: each timer's answer comes in at its time.
        p.dopo_ogni_azione([this] { test::attendi_rig(w); });
    }
    // The worker has answered what the windows asked.
    void risposte() { ASSERT_TRUE(test::attendi_rig(w)); }
    ~Banco() {
        for (QWidget* f : w.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (f->isWindow()) delete f;
    }
    void scatta() {
        ASSERT_TRUE(w._radiobar_job->isActive());
        w._radiobar_job->stop();
        w._aggiorna_barra_radio();
        risposte();
    }
    int attesa() const { return w._radiobar_job->isActive() ? w._radiobar_job->interval() : -1; }
    RadioDisplayWindow* display() { return qobject_cast<RadioDisplayWindow*>(w._display_radio_win.data()); }
};

// SDR Console answers FA/FB in Hz (11 digits) and MD with the Kenwood mode number.
void copione_sdr(test::PeerCat& peer, qint64 a, qint64 b, const char* modo) {
    peer.rispondi("FA;", QStringLiteral("FA%1;").arg(a, 11, 10, QChar(u'0')).toLatin1());
    peer.rispondi("FB;", QStringLiteral("FB%1;").arg(b, 11, 10, QChar(u'0')).toLatin1());
    peer.rispondi("MD;", QByteArray("MD") + modo + ';');
}

// OmniRig over the fake COM server, running and connected.
struct OmniSuCom {
    test::PiattaformaFinta f;
    std::shared_ptr<OmniRigControl> rig;
    OmniSuCom() {
        f.processi.imposta_attivo(true);
        rig = std::make_shared<OmniRigControl>(1, f.piattaforma());
        rig->imposta_avvio_auto(false);
    }
    void proprieta(std::initializer_list<std::pair<const char*, QVariant>> valori) {
        for (const auto& [k, v] : valori) f.rig1().proprieta[QString::fromLatin1(k)] = v;
    }
};

QVariant hz(qint64 v) { return QVariant::fromValue(v); }

}  // namespace

TEST(RigReale, BarraSuSdrConsoleAllUplinkQo100EInHf) {
    test::PeerCat peer;
    ASSERT_TRUE(peer.valido());
    Banco b;
    b.w._imposta_backend_radio(QStringLiteral("sdrconsole"), peer.percorso());
    ASSERT_TRUE(b.w._sdrconsole);
    EXPECT_EQ(b.w._omnirig, std::static_pointer_cast<RigControl>(b.w._sdrconsole));

    // QO-100 uplink: the bar computes the downlink in place of B.
    copione_sdr(peer, 2'400'250'000, 2'400'250'000, "2");
    b.scatta();
    EXPECT_EQ(b.w.sb_radio_freq->text(), QStringLiteral("2400.25000"));
    EXPECT_EQ(b.w.sb_radio_band->text(), QStringLiteral("13cm"));
    EXPECT_EQ(b.w.sb_radio_mode->text(), QStringLiteral("USB"));
    EXPECT_EQ(b.w.sb_radio_nome->text(), QStringLiteral("SDR Console"));
    EXPECT_FALSE(b.w.sb_radio_vfob->isHidden());
    EXPECT_EQ(b.w.sb_radio_vfob->text(), QStringLiteral("10489.75000"));
    EXPECT_EQ(b.w.sb_radio_lbl_b->text(), QStringLiteral("RX · downlink"));
    EXPECT_EQ(b.w.sb_radio_lbl_a->text(), QStringLiteral("TX · uplink"));
    EXPECT_TRUE(b.w._radiobar_rx_calc);
    EXPECT_TRUE(peer.ricevuti().contains("FA;"));
    EXPECT_TRUE(peer.ricevuti().contains("MD;"));

    // HF, B on A's frequency: B plain grey, no split.
    copione_sdr(peer, 14'074'000, 14'074'000, "2");
    b.scatta();
    EXPECT_EQ(b.w.sb_radio_freq->text(), QStringLiteral("14.07400"));
    EXPECT_EQ(b.w.sb_radio_band->text(), QStringLiteral("20m"));
    EXPECT_FALSE(b.w._radiobar_rx_calc);
    EXPECT_EQ(b.w.sb_radio_vfob->text(), QStringLiteral("14.07400"));
    EXPECT_EQ(b.w.sb_radio_lbl_b->text(), QStringLiteral("VFO-B"));
    EXPECT_EQ(b.w.sb_radio_lbl_a->text(), QStringLiteral("VFO-A"));
    EXPECT_EQ(b.w.sb_radio_split->text(), QString());
    EXPECT_EQ(b.w._radiobar_ultimo.value(QStringLiteral("hz")).toLongLong(), 14'074'000);
    EXPECT_EQ(b.attesa(), 1000);
}

TEST(RigReale, DisplaySuSdrConsoleSegueLaRadio) {
    test::PeerCat peer;
    ASSERT_TRUE(peer.valido());
    Banco b;
    b.w._imposta_backend_radio(QStringLiteral("sdrconsole"), peer.percorso());
    copione_sdr(peer, 7'074'000, 7'074'000, "2");
    b.w.apri_display_radio();
    b.risposte();
    RadioDisplayWindow* d = b.display();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->lbl_freq_a->text(), QStringLiteral("7.07400"));
    EXPECT_EQ(d->lbl_stato->text(), T("rdisp_connesso"));
    // The operator tunes to the QO-100 uplink; the display follows within a second.
    copione_sdr(peer, 2'400'100'000, 2'400'100'000, "2");
    b.p.avanza(1000);
    EXPECT_EQ(d->lbl_freq_a->text(), QStringLiteral("2400.10000"));
    EXPECT_EQ(b.w._display_ultimo.value(QStringLiteral("banda")).toString(), QStringLiteral("13cm"));
    // The peer stops answering: the last values stay, the state turns to "no radio".
    peer.dimentica("FA;");
    peer.dimentica("FB;");
    peer.dimentica("MD;");
    b.p.avanza(1000);
    EXPECT_EQ(d->lbl_freq_a->text(), QStringLiteral("2400.10000"));
    EXPECT_EQ(d->lbl_stato->text(), T("rdisp_no_radio"));
}

TEST(RigReale, BarraSuOmniRigConSplitEB) {
    OmniSuCom o;
    o.proprieta({{"FreqA", hz(14'074'000)}, {"FreqB", hz(14'075'500)}, {"Mode", hz(pm::pmSSB_U)},
                 {"Split", hz(PM_SPLIT_ON)}, {"RigType", QStringLiteral("IC-7300")}, {"Status", hz(4)}});
    Banco b;
    b.w._omnirig_reale = o.rig;
    b.w._imposta_backend_radio(QStringLiteral("omnirig"));
    ASSERT_EQ(b.w._omnirig, std::static_pointer_cast<RigControl>(o.rig));
    b.scatta();
    EXPECT_EQ(b.w.sb_radio_freq->text(), QStringLiteral("14.07400"));
    EXPECT_EQ(b.w.sb_radio_mode->text(), QStringLiteral("USB"));
    EXPECT_EQ(b.w.sb_radio_nome->text(), QStringLiteral("IC-7300"));
    EXPECT_EQ(b.w.sb_radio_split->text(), QStringLiteral("SPLIT"));
    EXPECT_EQ(b.w.sb_radio_vfob->text(), QStringLiteral("14.07550"));
    EXPECT_EQ(b.w.sb_radio_lbl_b->text(), QStringLiteral("VFO-B  ·  TX"));
    // Split off on the rig: B stays shown in grey, the badge goes.
    o.proprieta({{"Split", hz(PM_SPLIT_OFF)}});
    b.scatta();
    EXPECT_EQ(b.w.sb_radio_split->text(), QString());
    EXPECT_EQ(b.w.sb_radio_lbl_b->text(), QStringLiteral("VFO-B"));
    // The SPLIT button writes to the rig and polls again 150 ms later.
    o.f.rig1().registro.clear();
    b.w._radio_toggle_split();
    b.risposte();
    EXPECT_TRUE(o.f.rig1().registro.contains(QStringLiteral("put Split=%1").arg(PM_SPLIT_ON)));
    EXPECT_EQ(b.attesa(), 150);
}

TEST(RigReale, ImpostazioniConOmniRigTestEMonitor) {
    OmniSuCom o;
    o.proprieta({{"FreqA", hz(14'074'000)}, {"FreqB", hz(14'074'500)}, {"Mode", hz(pm::pmSSB_U)},
                 {"Split", hz(PM_SPLIT_ON)}, {"RigType", QStringLiteral("IC-7300")}, {"Status", hz(4)},
                 {"StatusStr", QStringLiteral("Rig is online")}});
    Banco b;
    b.w._omnirig_reale = o.rig;
    b.w._imposta_backend_radio(QStringLiteral("omnirig"));
    b.w.apri_impostazioni_radio();
    auto* s = b.w.findChild<RadioSettingsDialog*>();
    ASSERT_TRUE(s);
    s->btn_test->click();
    b.risposte();
    const QString t = s->lbl_stato->text();
    EXPECT_FALSE(t.startsWith(QStringLiteral("Errore: "))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("\n\n── SPLIT ──\n"))) << t.toStdString();
    // One monitor per click, its four lines every 500 ms.
    s->btn_monitor->click();
    s->btn_monitor->click();
    b.risposte();
    const QList<SplitMonitorWindow*> monitor = b.w.findChildren<SplitMonitorWindow*>();
    ASSERT_EQ(monitor.size(), 2);
    EXPECT_EQ(monitor[0]->size(), QSize(360, 200));
    EXPECT_EQ(monitor[0]->lbl_valore->text(), testo_monitor_split(PM_SPLIT_ON, 14'074'000, 14'074'500));
    o.proprieta({{"Split", hz(PM_SPLIT_OFF)}, {"FreqB", hz(14'074'000)}});
    b.p.avanza(500);
    EXPECT_EQ(monitor[0]->lbl_valore->text(), testo_monitor_split(PM_SPLIT_OFF, 14'074'000, 14'074'000));
    // Closing the settings window leaves the monitors open.
    s->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(b.w.findChildren<SplitMonitorWindow*>().size(), 2);
}

TEST(RigReale, SalvaCheNonRiesceAScrivereLoDice) {
    Banco b;
    Profili p = Profili::object();
    p["Casa"] = {{"callsign", "IK0AAA"}, {"radio_backend", "omnirig"}, {"lotw_password", "segreta"}};
    ASSERT_TRUE(salva_profili(b.w.profili_path, p));
    const QString prima = test::CartellaTemp::leggi(b.w.profili_path);
    b.w.profilo_attivo = QStringLiteral("Casa");
    b.w.apri_impostazioni_radio();
    auto* s = b.w.findChild<RadioSettingsDialog*>();
    ASSERT_TRUE(s);
    s->show();
    test::salva_png(s, "radio_settings.png");
    // Save and Cancel are one height.
    EXPECT_EQ(s->btn_salva->height(), s->btn_annulla->height());
    s->rb_sdr->setChecked(true);
    {
        DiscoPieno pieno;
        s->btn_salva->click();
    }
    // The choice holds for this run; the reason is shown; the file is as it was.
    EXPECT_EQ(b.w._radio_backend, QStringLiteral("sdrconsole"));
    const auto* d = b.amb.prompt.ultima("errore");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->titolo, QStringLiteral("Errore"));
    EXPECT_TRUE(d->testo.startsWith(QStringLiteral("Impossibile salvare profili:\n"))) << d->testo.toStdString();
    EXPECT_TRUE(d->testo.contains(motivo_errore_file(ENOSPC))) << d->testo.toStdString();
    EXPECT_EQ(test::CartellaTemp::leggi(b.w.profili_path), prima);
}
