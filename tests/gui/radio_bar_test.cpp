// The rig status bar on the main window: the polling chain, what it shows,
// its buttons, the switch of the rig source and the fill of the Add QSO
// window from a reading.
#include "gui/main_window.h"
#include "gui/add_qso_window.h"
#include "radio/barra_radio.h"
#include "platform/pianificatore.h"

#include "ambiente_finestra.h"
#include "attendi_rig.h"
#include "fake_rig_barra.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace zok;
using test::RigControlFinto;

namespace {

struct Banco {
    test::AmbienteFinestra amb;
    BrannocApp& w = amb.app;
    std::shared_ptr<RigControlFinto> rig = std::make_shared<RigControlFinto>();
    Banco() {
        w._omnirig = rig;
        w.profili_path = amb.tmp.path() + QStringLiteral("/profili.json");
    }
    ~Banco() {
        for (AddQsoWindow* a : w.findChildren<AddQsoWindow*>()) delete a;
    }
    int finestre_aq() const { return int(w.findChildren<AddQsoWindow*>().size()); }
    // The Add QSO window reads the rig too: leave it a silent one.
    void rig_muta() {
        auto muta = std::make_shared<RigControlFinto>();
        muta->disp = false;
        w._omnirig = muta;
    }
    // What the timer would do when it fires; the poll ends when the rig's
    // worker has answered.
    void scatta() {
        ASSERT_TRUE(w._radiobar_job->isActive());
        w._radiobar_job->stop();
        w._aggiorna_barra_radio();
        ASSERT_TRUE(test::attendi_rig(w));
    }
    // The buttons' commands reach the rig on its worker.
    void comandi_fatti() { ASSERT_TRUE(test::attendi_rig(w)); }
    int attesa() const { return w._radiobar_job->isActive() ? w._radiobar_job->interval() : -1; }
};

RigReading lettura(qint64 hz, const char* modo, const char* banda) {
    return {{QStringLiteral("hz"), QVariant::fromValue<qlonglong>(hz)},
            {QStringLiteral("modo"), QString::fromLatin1(modo)},
            {QStringLiteral("banda"), QString::fromLatin1(banda)}};
}

}  // namespace

TEST(BarraRadioFinestra, LaCatenaHaSempreUnSoloPollInAttesa) {
    Banco b;
    EXPECT_EQ(b.attesa(), 1500);  // first poll after the bar is built
    b.scatta();
    EXPECT_EQ(b.attesa(), 1000);
    // Three quick clicks: one poll 150 ms after the last, then the period again.
    b.w._radio_vfo_swap();
    b.w._radio_vfo_swap();
    b.w._radio_toggle_split();
    b.comandi_fatti();
    EXPECT_EQ(b.rig->conta("vfo_swap"), 2);
    EXPECT_EQ(b.rig->conta("toggle_split"), 1);
    EXPECT_EQ(b.attesa(), 150);
    EXPECT_EQ(b.w.findChildren<QTimer*>().count(b.w._radiobar_job), 1);
    const int letture = b.rig->conta("get_freq_ab");
    b.scatta();
    EXPECT_EQ(b.rig->conta("get_freq_ab"), letture + 1);
    EXPECT_EQ(b.attesa(), 1000);
}

TEST(BarraRadioFinestra, SenzaSorgenteIBottoniNonFannoNulla) {
    Banco b;
    b.scatta();
    b.rig->disp = false;
    b.rig->chiamate.clear();
    b.w._radio_vfo_swap();
    b.w._radio_toggle_split();
    EXPECT_EQ(b.attesa(), 1000);
    EXPECT_EQ(b.rig->chiamate, QStringList({QStringLiteral("disponibile"), QStringLiteral("disponibile")}));
    // Unavailable: no rig call beyond the question, grey idle look, the chain goes on.
    b.scatta();
    EXPECT_EQ(b.rig->conta("get_freq_ab"), 0);
    EXPECT_EQ(b.w.sb_radio_freq->text(), QStringLiteral("—.—————"));
    EXPECT_TRUE(b.w.sb_radio_freq->styleSheet().contains(QStringLiteral("#64748B")));
    EXPECT_EQ(b.attesa(), 1000);
    b.w._omnirig.reset();
    b.w._radio_vfo_swap();
    b.scatta();
    EXPECT_EQ(b.attesa(), 1000);
}

TEST(BarraRadioFinestra, UnaSorgenteCheLanciaHaComunqueIlPollSeguente) {
    Banco b;
    b.rig->a = 14'074'000;
    b.scatta();
    ASSERT_FALSE(b.w._radiobar_ultimo.isEmpty());
    b.rig->lancia = true;
    b.scatta();
    EXPECT_TRUE(b.w._radiobar_ultimo.isEmpty());
    EXPECT_EQ(b.attesa(), 1000);
    b.w._radio_vfo_swap();  // the failure is ignored, the early poll still comes
    EXPECT_EQ(b.attesa(), 150);
}

TEST(BarraRadioFinestra, DopoLaChiusuraNienteInAttesa) {
    Banco b;
    b.scatta();
    ASSERT_TRUE(b.w.close());
    EXPECT_FALSE(b.w._radiobar_job->isActive());
    b.w._radio_vfo_swap();
    b.w._aggiorna_barra_radio();
    EXPECT_FALSE(b.w._radiobar_job->isActive());
}

TEST(BarraRadioFinestra, MostraSplitEBPoiNascondeBQuandoLaLetturaSiPerde) {
    Banco b;
    b.rig->a = 14'074'000;
    b.rig->b = 14'074'150;
    b.rig->modo = QStringLiteral("USB");
    b.rig->nome = QStringLiteral("IC-7300");
    b.scatta();
    BrannocApp& w = b.w;
    EXPECT_EQ(w.sb_radio_freq->text(), QStringLiteral("14.07400"));
    EXPECT_EQ(w.sb_radio_mode->text(), QStringLiteral("USB"));
    EXPECT_EQ(w.sb_radio_band->text(), QStringLiteral("20m"));
    EXPECT_EQ(w.sb_radio_nome->text(), QStringLiteral("IC-7300"));
    EXPECT_TRUE(w.sb_radio_nome->styleSheet().contains(QStringLiteral("#4ADE80")));
    EXPECT_EQ(w.sb_radio_split->text(), QStringLiteral("SPLIT"));
    EXPECT_TRUE(w.sb_radio_split->styleSheet().contains(QStringLiteral("#DD6B20")));
    EXPECT_TRUE(w.sb_btn_split->styleSheet().contains(QStringLiteral("#DD6B20")));
    EXPECT_FALSE(w.sb_radio_vfob->isHidden());
    EXPECT_EQ(w.sb_radio_vfob->text(), QStringLiteral("14.07415"));
    EXPECT_EQ(w.sb_radio_lbl_b->text(), QStringLiteral("VFO-B  ·  TX"));
    EXPECT_TRUE(w.sb_radio_vfob->styleSheet().contains(QStringLiteral("#F472B6")));
    // Separator, B caption and B value right after the band.
    auto* r = qobject_cast<QBoxLayout*>(w._radiobar->layout());
    ASSERT_TRUE(r);
    const int banda = r->indexOf(w.sb_radio_band);
    EXPECT_EQ(r->indexOf(w.sb_radio_sep), banda + 1);
    EXPECT_EQ(r->indexOf(w.sb_radio_lbl_b), banda + 2);
    EXPECT_EQ(r->indexOf(w.sb_radio_vfob), banda + 3);
    EXPECT_EQ(w._radiobar_ultimo.value(QStringLiteral("split")).toBool(), true);

    // Within 100 Hz: no badge, grey B.
    b.rig->b = 14'074'100;
    b.scatta();
    EXPECT_EQ(w.sb_radio_split->text(), QString());
    EXPECT_TRUE(w.sb_btn_split->styleSheet().contains(QStringLiteral("#2D3748")));
    EXPECT_EQ(w.sb_radio_lbl_b->text(), QStringLiteral("VFO-B"));
    EXPECT_EQ(r->indexOf(w.sb_radio_sep), banda + 1);  // placed once

    // The rig goes silent: B hides, A's caption is plain, the click does nothing.
    b.rig->a.reset();
    b.scatta();
    EXPECT_TRUE(w.sb_radio_vfob->isHidden());
    EXPECT_TRUE(w.sb_radio_sep->isHidden());
    EXPECT_TRUE(w.sb_radio_lbl_b->isHidden());
    EXPECT_EQ(w.sb_radio_lbl_a->text(), QStringLiteral("VFO-A"));
    EXPECT_EQ(w.sb_radio_freq->text(), QStringLiteral("—.—————"));
    EXPECT_TRUE(w.sb_radio_freq->styleSheet().contains(QStringLiteral("#4ADE80")));
    EXPECT_EQ(w.sb_radio_nome->text(), QStringLiteral("IC-7300"));
    EXPECT_TRUE(w._radiobar_ultimo.isEmpty());
    w._logga_da_barra_radio();
    EXPECT_EQ(b.finestre_aq(), 0);
}

TEST(BarraRadioFinestra, DownlinkQo100ConSdrConsole) {
    Banco b;
    b.w._radio_backend = QStringLiteral("sdrconsole");
    b.rig->a = 2'400'250'000;
    b.scatta();
    EXPECT_TRUE(b.w._radiobar_rx_calc);
    EXPECT_EQ(b.w.sb_radio_vfob->text(), QStringLiteral("10489.75000"));
    EXPECT_EQ(b.w.sb_radio_lbl_b->text(), QStringLiteral("RX · downlink"));
    EXPECT_EQ(b.w.sb_radio_lbl_a->text(), QStringLiteral("TX · uplink"));
    EXPECT_EQ(b.w.sb_radio_band->text(), QStringLiteral("13cm"));
    b.rig->a = 2'410'000'001;
    b.scatta();
    EXPECT_FALSE(b.w._radiobar_rx_calc);
    EXPECT_TRUE(b.w.sb_radio_vfob->isHidden());
    EXPECT_EQ(b.w.sb_radio_lbl_a->text(), QStringLiteral("VFO-A"));
}

TEST(BarraRadioFinestra, IlNomeSiChiedeUnaVoltaPerCambioDiSorgente) {
    Banco b;
    b.rig->nome = QStringLiteral("FT-991");
    b.scatta();  // no frequency: not asked
    EXPECT_EQ(b.rig->conta("nome_radio"), 0);
    EXPECT_EQ(b.w.sb_radio_nome->text(), QStringLiteral("RADIO"));
    b.rig->a = 7'074'000;
    b.scatta();
    b.scatta();
    EXPECT_EQ(b.rig->conta("nome_radio"), 1);
    EXPECT_EQ(b.w._radio_nome_cache, QStringLiteral("FT-991"));
    // A switch forgets it; the next poll with a frequency asks the source again.
    auto altro = std::make_shared<RigControlFinto>();
    altro->a = 7'074'000;
    altro->nome = QStringLiteral("IC-705");
    b.w._imposta_backend_radio(QStringLiteral("omnirig"));
    EXPECT_FALSE(b.w._radio_nome_cache);
    b.w._omnirig = altro;
    b.scatta();
    EXPECT_EQ(b.w.sb_radio_nome->text(), QStringLiteral("IC-705"));
    // A poll without an available source forgets it too.
    altro->disp = false;
    b.scatta();
    EXPECT_FALSE(b.w._radio_nome_cache);
    EXPECT_EQ(b.w.sb_radio_nome->text(), QStringLiteral("RADIO"));
    // An empty answer is not cached, so it is asked again.
    altro->disp = true;
    altro->nome = QString();
    b.scatta();
    b.scatta();
    EXPECT_EQ(altro->conta("nome_radio"), 3);
}

TEST(BarraRadioFinestra, CambioDiSorgente) {
    test::AmbienteFinestra amb;
    BrannocApp& w = amb.app;
    w._imposta_backend_radio(QStringLiteral("sdrconsole"));
    ASSERT_TRUE(w._sdrconsole);
    const auto sdr = w._sdrconsole;
    EXPECT_EQ(sdr->porta(), QStringLiteral("COM11"));
    EXPECT_EQ(w._omnirig, std::static_pointer_cast<RigControl>(sdr));
    w._imposta_backend_radio(QStringLiteral("sdrconsole"), QStringLiteral("/dev/zok-uno"));
    EXPECT_EQ(w._sdrconsole, sdr);
    EXPECT_EQ(sdr->porta(), QStringLiteral("/dev/zok-uno"));
    w._imposta_backend_radio(QStringLiteral("sdrconsole"));  // no port: keeps the one it has
    EXPECT_EQ(sdr->porta(), QStringLiteral("/dev/zok-uno"));
    w._imposta_backend_radio(QStringLiteral("omnirig"));
    EXPECT_EQ(w._omnirig, std::static_pointer_cast<RigControl>(w._omnirig_reale));
    EXPECT_EQ(w._sdrconsole, sdr);  // left behind, not closed
    w._imposta_backend_radio(QStringLiteral("flexradio"));
    EXPECT_EQ(w._radio_backend, QStringLiteral("flexradio"));
    EXPECT_EQ(w._omnirig, std::static_pointer_cast<RigControl>(w._omnirig_reale));
    w._imposta_backend_radio(QStringLiteral("sdrconsole"), QStringLiteral("/dev/zok-due"));
    EXPECT_EQ(w._sdrconsole, sdr);
    EXPECT_EQ(sdr->porta(), QStringLiteral("/dev/zok-due"));
}

TEST(BarraRadioFinestra, IlClicRiempieAddQso300msDopoConLaLetturaDiAllora) {
    PianificatoreManuale p;
    Banco b;
    b.rig->a = 14'080'000;
    b.rig->modo = QStringLiteral("USB-D");
    b.scatta();
    b.rig_muta();
    b.w._logga_da_barra_radio();
    ASSERT_EQ(b.finestre_aq(), 1);
    AddQsoWindow* aq = b.w._aggiungi_qso_dlg;
    ASSERT_TRUE(aq);
    EXPECT_EQ(b.w._display_ultimo, b.w._radiobar_ultimo);
    aq->_aq_freq->setText(QStringLiteral("vecchio"));
    p.avanza(299);
    EXPECT_EQ(aq->_aq_freq->text(), QStringLiteral("vecchio"));
    p.avanza(1);
    EXPECT_EQ(aq->_aq_freq->text(), QStringLiteral("14.08"));
    EXPECT_EQ(aq->_aq_var_banda->get(), QStringLiteral("20m"));
    EXPECT_EQ(aq->_aq_var_modo->get(), QStringLiteral("RTTY"));
    EXPECT_EQ(aq->focusWidget(), aq->_aq_call);

    // The open window is reused; the live display replaces the reading meanwhile
    // and the fill takes the new one.
    b.w._display_ultimo = lettura(7'000'000, "LSB", "40m");
    b.w._logga_da_display();
    p.avanza(100);
    b.w._display_ultimo = lettura(14'230'000, "USB-D", "20m");
    p.avanza(200);
    EXPECT_EQ(b.finestre_aq(), 1);
    EXPECT_EQ(aq->_aq_freq->text(), QStringLiteral("14.23"));
    EXPECT_EQ(aq->_aq_var_modo->get(), QStringLiteral("FT8"));
    EXPECT_EQ(aq->_aq_var_banda->get(), QStringLiteral("20m"));
}

TEST(BarraRadioFinestra, IlRiempimentoSaltaLeManiglieMancantiEUnaFinestraChiusa) {
    PianificatoreManuale p;
    Banco b;
    b.rig_muta();
    b.w._display_ultimo = lettura(7'100'000, "LSB", "");
    b.w._logga_da_display();
    AddQsoWindow* aq = b.w._aggiungi_qso_dlg;
    ASSERT_TRUE(aq);
    const QString banda = aq->_aq_var_banda->get();
    QLineEdit* freq = aq->_aq_freq;
    freq->setText(QStringLiteral("intatto"));
    aq->_aq_freq = nullptr;  // a window without a frequency entry
    p.avanza(300);
    aq->_aq_freq = freq;
    EXPECT_EQ(freq->text(), QStringLiteral("intatto"));
    EXPECT_EQ(aq->_aq_var_banda->get(), banda);  // empty band: left as it was
    EXPECT_EQ(aq->_aq_var_modo->get(), QStringLiteral("SSB"));
    EXPECT_EQ(aq->focusWidget(), aq->_aq_call);

    // The window closed before the fill: nothing happens, nothing breaks.
    b.w._display_ultimo = lettura(14'074'000, "USB", "20m");
    b.w._logga_da_display();
    EXPECT_EQ(b.finestre_aq(), 1);
    aq->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(b.finestre_aq(), 0);
    p.avanza(300);

    // No reading, or one without a frequency: no window is opened.
    b.w._display_ultimo.clear();
    b.w._logga_da_display();
    b.w._display_ultimo = {{QStringLiteral("hz_b"), 14'074'000}};
    b.w._logga_da_display();
    EXPECT_EQ(b.finestre_aq(), 0);
}
