// The live radio display and the radio settings window on a scripted rig and
// a temporary profiles file.
#include "config.h"
#include "gui/add_qso_window.h"
#include "gui/dialogs/radio_display.h"
#include "gui/dialogs/radio_settings.h"
#include "gui/main_window.h"
#include "platform/pianificatore.h"
#include "utils/log_profili.h"

#include "ambiente_finestra.h"
#include "attendi_rig.h"
#include "fake_rig_barra.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace zok;
using test::RigControlFinto;

namespace {

struct Banco {
    PianificatoreManuale p;
    test::AmbienteFinestra amb;
    BrannocApp& w = amb.app;
    std::shared_ptr<RigControlFinto> rig = std::make_shared<RigControlFinto>();
    Banco() {
        imposta_lingua(QStringLiteral("IT"));
        w._omnirig = rig;
        w.profili_path = amb.tmp.path() + QStringLiteral("/profili.json");
        // The rig is read on its worker: each timer's answer comes in at its time.
        p.dopo_ogni_azione([this] { test::attendi_rig(w); });
    }
    // Opens the live display and lets its first reading in.
    void apri_display() {
        w.apri_display_radio();
        ASSERT_TRUE(test::attendi_rig(w));
    }
    ~Banco() {
        for (QWidget* f : w.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (f->isWindow()) delete f;
    }
    RadioDisplayWindow* display() { return qobject_cast<RadioDisplayWindow*>(w._display_radio_win.data()); }
};

}  // namespace

TEST(DisplayRadio, SenzaSorgenteDisponibileAvvisaENonApre) {
    Banco b;
    b.rig->disp = false;
    b.w.apri_display_radio();
    EXPECT_FALSE(b.w._display_radio_win);
    const auto* d = b.amb.prompt.ultima("avviso");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->titolo, T("dxc_omnirig_no"));
    EXPECT_EQ(d->testo, T("dxc_omnirig_assente"));
}

TEST(DisplayRadio, UnaSolaIstanzaSorgenteTenutaESoloB) {
    Banco b;
    b.rig->b = 14'074'000;
    b.rig->modo_b = QStringLiteral("USB");
    b.apri_display();
    RadioDisplayWindow* d = b.display();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->size(), QSize(440, 250));
    EXPECT_TRUE(d->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(d->lbl_freq_a->text(), QStringLiteral("—.————"));
    EXPECT_EQ(d->lbl_freq_b->text(), QStringLiteral("14.07400"));
    EXPECT_EQ(d->lbl_banda_b->text(), QStringLiteral("20m"));
    EXPECT_EQ(d->lbl_modo_b->text(), QStringLiteral("USB"));
    EXPECT_EQ(d->lbl_stato->text(), T("rdisp_connesso"));
    EXPECT_FALSE(b.w._display_ultimo.contains(QStringLiteral("hz")));
    EXPECT_EQ(b.w._display_ultimo.value(QStringLiteral("modo_b")).toString(), QStringLiteral("USB"));
    // The log button does nothing without A.
    d->btn_logga->click();
    b.p.avanza(300);
    EXPECT_TRUE(b.w.findChildren<AddQsoWindow*>().isEmpty());
    // A second request raises the same window.
    b.w.apri_display_radio();
    EXPECT_EQ(b.display(), d);
    // A switch of source leaves the open display on its own.
    b.w._imposta_backend_radio(QStringLiteral("sdrconsole"), QStringLiteral("/dev/zok-nessuna"));
    EXPECT_EQ(d->sorgente(), std::static_pointer_cast<RigControl>(b.rig));
    // Once a second; the rig goes silent: the values stay, the state turns red.
    b.rig->a = 7'074'000;
    b.rig->modo = QStringLiteral("USB-D");
    b.p.avanza(1000);
    EXPECT_EQ(d->lbl_freq_a->text(), QStringLiteral("7.07400"));
    EXPECT_EQ(b.w._display_ultimo.value(QStringLiteral("banda")).toString(), QStringLiteral("40m"));
    b.rig->a.reset();
    b.rig->b.reset();
    b.p.avanza(1000);
    EXPECT_EQ(d->lbl_freq_a->text(), QStringLiteral("7.07400"));
    EXPECT_EQ(d->lbl_stato->text(), T("rdisp_no_radio"));
    EXPECT_EQ(b.w._display_ultimo.value(QStringLiteral("hz")).toLongLong(), 7'074'000);
    // Closing stops the updates and forgets the window.
    const int letture = b.rig->conta("get_freq_ab");
    d->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(b.w._display_radio_win);
    b.p.avanza(5000);
    EXPECT_EQ(b.rig->conta("get_freq_ab"), letture);
}

TEST(ImpostazioniRadio, SalvaNelProfiloAttivoSenzaToccareIlResto) {
    Banco b;
    Profili p = Profili::object();
    p["Casa"] = {{"callsign", "IK0AAA"}, {"radio_backend", "omnirig"}, {"omnirig_avvio_auto", true},
                 {"lotw_password", "segreta"}};
    p["Portatile"] = {{"callsign", "IK0AAA/P"}, {"qrz_password", "altra"}};
    ASSERT_TRUE(salva_profili(b.w.profili_path, p));
    const nlohmann::ordered_json prima = nlohmann::ordered_json::parse(test::CartellaTemp::leggi(b.w.profili_path).toStdString());
    b.w.profilo_attivo = QStringLiteral("Casa");
    b.w.apri_impostazioni_radio();
    auto* s = b.w.findChild<RadioSettingsDialog*>();
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->rb_omnirig->isChecked());
    EXPECT_TRUE(s->cb_avvio->isChecked());
    s->rb_sdr->setChecked(true);
    s->e_porta->clear();
    s->cb_avvio->setChecked(false);
    s->e_exe->setText(QStringLiteral("  C:/OmniRig/OmniRig.exe "));
    s->btn_salva->click();
    // At once for this run.
    EXPECT_EQ(b.w._radio_backend, QStringLiteral("sdrconsole"));
    ASSERT_TRUE(b.w._sdrconsole);
    EXPECT_EQ(b.w._sdrconsole->porta(), QStringLiteral("COM11"));
    EXPECT_FALSE(b.w._omnirig_reale->avvio_auto());
    EXPECT_EQ(b.w._omnirig_reale->exe_path(), QStringLiteral("C:/OmniRig/OmniRig.exe"));
    // And stored.
    const nlohmann::ordered_json dopo = nlohmann::ordered_json::parse(test::CartellaTemp::leggi(b.w.profili_path).toStdString());
    // Other profiles unchanged; credentials still protected at rest (the store
    // seals them afresh on every write) and open to the same values.
    EXPECT_EQ(dopo["Portatile"]["callsign"], prima["Portatile"]["callsign"]);
    EXPECT_EQ(dopo["Portatile"].size(), prima["Portatile"].size());
    for (const char* k : {"lotw_password"})
        EXPECT_TRUE(QString::fromStdString(dopo["Casa"][k].get<std::string>()).startsWith(QStringLiteral("zokp1:")));
    EXPECT_TRUE(QString::fromStdString(dopo["Portatile"]["qrz_password"].get<std::string>()).startsWith(QStringLiteral("zokp1:")));
    EXPECT_EQ(carica_profili(b.w.profili_path)["Portatile"]["qrz_password"], "altra");
    EXPECT_EQ(dopo["Casa"]["radio_backend"], "sdrconsole");
    EXPECT_EQ(dopo["Casa"]["sdr_porta"], "COM11");
    EXPECT_EQ(dopo["Casa"]["omnirig_avvio_auto"], false);
    EXPECT_EQ(dopo["Casa"]["omnirig_exe_path"], "C:/OmniRig/OmniRig.exe");
    EXPECT_EQ(dopo["Casa"]["omnirig_rigs_path"], "");
    EXPECT_EQ(carica_profili(b.w.profili_path)["Casa"]["lotw_password"], "segreta");
    EXPECT_EQ(b.amb.prompt.domande.size(), 0);
}

TEST(ImpostazioniRadio, UnFileIlleggibileLoDiceEUnProfiloAssenteTace) {
    Banco b;
    b.w.profilo_attivo = QStringLiteral("Casa");
    // No file, so no such profile: nothing stored, nothing said.
    b.w.apri_impostazioni_radio();
    auto* s = b.w.findChild<RadioSettingsDialog*>();
    ASSERT_TRUE(s);
    s->btn_salva->click();
    EXPECT_EQ(b.amb.prompt.domande.size(), 0);
    EXPECT_FALSE(QFileInfo::exists(b.w.profili_path));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A file that cannot be read: the choice holds for this run and the reason is shown.
    ASSERT_TRUE(QDir().mkpath(b.w.profili_path));
    b.w.apri_impostazioni_radio();
    s = b.w.findChild<RadioSettingsDialog*>();
    ASSERT_TRUE(s);
    s->rb_sdr->setChecked(true);
    s->btn_salva->click();
    EXPECT_EQ(b.w._radio_backend, QStringLiteral("sdrconsole"));
    const auto* d = b.amb.prompt.ultima("errore");
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->testo.startsWith(QStringLiteral("Impossibile salvare profili:"))) << d->testo.toStdString();
}

TEST(ImpostazioniRadio, MonitorDelloSplit) {
    EXPECT_EQ(testo_monitor_split(32768, 14'074'000, 14'074'500),
              QStringLiteral(".Split = 32768  (hex 0x8000)\nFreqA = 14074000\nFreqB = 14074500\nΔ = 500 Hz"));
    EXPECT_EQ(testo_monitor_split(65536, std::nullopt, 7'000'000),
              QStringLiteral(".Split = 65536  (hex 0x10000)\nFreqA = —\nFreqB = 7000000\n"));
    EXPECT_TRUE(testo_monitor_split(std::nullopt, 1, 2).startsWith(QStringLiteral("Errore: ")));
    // Off Windows OmniRig is not available: the status line says so, no monitor opens.
    Banco b;
    b.w.apri_impostazioni_radio();
    auto* s = b.w.findChild<RadioSettingsDialog*>();
    ASSERT_TRUE(s);
    s->btn_monitor->click();
    EXPECT_EQ(s->lbl_stato->text(), QStringLiteral("OmniRig non disponibile."));
    EXPECT_FALSE(b.w.findChild<SplitMonitorWindow*>());
}
