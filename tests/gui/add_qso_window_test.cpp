#include "gui/add_qso_calendario.h"
#include "gui/add_qso_window.h"

#include "config.h"
#include "net/lookup.h"
#include "gui/theme_manager.h"
#include "platform/clock.h"
#include "ambiente_finestra.h"
#include "attendi.h"
#include "support/attendi_rig.h"
#include "utils/dxcc.h"
#include "support/fake_rig_control.h"
#include "utils/log_profili.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <ctime>

using namespace zok;

namespace {

QsoPtr qso(const char* call, const char* data, const char* ora, const char* banda, const char* modo) {
    return nuovo_qso({{"call", call}, {"qso_date", data}, {"time_on", ora}, {"band", banda}, {"mode", modo}});
}

// A main window with a manual scheduler, a fixed clock and a scripted rig.
struct Banco {
    PianificatoreManuale sched;
    OrologioFisso orologio{QDateTime(QDate(2024, 3, 14), QTime(22, 30, 5), Qt::UTC)};
    test::AmbienteFinestra amb;
    BrannocApp& app = amb.app;
    std::shared_ptr<test::RigFinto> rig = std::make_shared<test::RigFinto>();

    Banco() {
        imposta_orologio(&orologio);
        imposta_lingua(QStringLiteral("IT"));
        app.profili_path = amb.tmp.path() + QStringLiteral("/profili.json");
        rig->disp = false;
        app._omnirig = rig;
        // The rig card reads the rig on its worker: each timer's answer comes
        // in at its time. The rig bar would read the same rig: it stays still.
        sched.dopo_ogni_azione([this] { test::attendi_rig(app); });
        app._radiobar_job->stop();
    }
    // The rig's worker has answered what the window asked.
    void risposte() { ASSERT_TRUE(test::attendi_rig(app)); }
    ~Banco() {
        QList<QPointer<AddQsoWindow>> aperte;
        for (AddQsoWindow* w : app.findChildren<AddQsoWindow*>()) aperte << w;
        for (const auto& w : aperte) delete w.data();
        imposta_orologio(nullptr);
    }
    void profilo(const ProfileRecord& dati) {
        Profili p = Profili::object();
        p["Casa"] = dati;
        ASSERT_TRUE(salva_profili(app.profili_path, p));
        app.profilo_attivo = QStringLiteral("Casa");
    }
    AddQsoWindow* apri() {
        app.apri_aggiungi_qso();
        return app._aggiungi_qso_dlg.data();
    }
    int avvisi() const { return amb.prompt.conta("avviso"); }
    QString ultimo_avviso() const {
        const auto* d = amb.prompt.ultima("avviso");
        return d ? d->testo : QString();
    }
};

void scegli(QComboBox* c, const QString& testo) {
    const int i = c->findText(testo);
    ASSERT_GE(i, 0) << testo.toStdString();
    c->setCurrentIndex(i);
    Q_EMIT c->activated(i);
}

void digita(QLineEdit* e, const QString& testo) {
    e->clear();
    QTest::keyClicks(e, testo);
}

}  // namespace

TEST(AddQsoWindow, ApreConIValoriInizialiEGliHandle) {
    Banco b;
    AddQsoWindow* w = b.apri();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "Aggiungi QSO");
    EXPECT_GE(w->width(), 1120);
    ASSERT_TRUE(b.app._addqso_ultimi);
    EXPECT_EQ(w->_aq_var_banda->get(), "20m");
    EXPECT_EQ(w->om_banda->currentText(), "20m");
    EXPECT_EQ(w->_aq_freq->text(), "14.225");
    EXPECT_EQ(w->_aq_var_modo->get(), "SSB");
    EXPECT_EQ(w->e_rst_tx->text(), "59");
    EXPECT_EQ(w->e_rst_rx->text(), "59");
    EXPECT_EQ(w->_modo, "live");
    EXPECT_EQ(w->e_data->text(), "20240314");
    EXPECT_EQ(w->e_ora->text(), "223005");
    EXPECT_FALSE(w->_radio_card->isHidden());
    EXPECT_FALSE(w->_lookup_row->isHidden());
    EXPECT_TRUE(w->_contest_head->isHidden());
    EXPECT_TRUE(w->_aq_sat && w->_aq_country && w->_aq_call);
    EXPECT_EQ(w->rc_freq->text(), "14.225");
    EXPECT_EQ(w->rc_banda->text(), "20M");
    test::salva_png(w, "add_qso_live.png");
}

TEST(AddQsoWindow, DueFinestreEUnaChiusa) {
    Banco b;
    AddQsoWindow* prima = b.apri();
    AddQsoWindow* seconda = b.apri();
    EXPECT_NE(prima, seconda);
    EXPECT_EQ(b.app._aggiungi_qso_dlg.data(), seconda);
    seconda->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(winfo_exists(b.app._aggiungi_qso_dlg));
    digita(prima->_aq_call, "IK2ABC");
    QTest::keyClick(prima->btn_inserisci, Qt::Key_Space);
    EXPECT_EQ(b.app.qsos_caricati.size(), 1);
    b.sched.avanza(5000);  // the closed window's timers are gone
    AddQsoWindow* terza = b.apri();
    EXPECT_EQ(b.app._aggiungi_qso_dlg.data(), terza);
}

// The window is on top for its first 400 ms; when that ends it neither
// vanishes for a moment nor loses its focus, and the call being typed keeps
// every key.
TEST(AddQsoWindow, FinitoIlPrimoPianoLaFinestraNonSparisceENonPerdeTasti) {
    Banco b;
    AddQsoWindow* w = b.apri();
    ASSERT_TRUE(w);
    struct ContaNascoste : QObject {
        int n = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Hide) ++n;
            return false;
        }
    } nascoste;
    w->installEventFilter(&nascoste);
    QWindow* nativa = w->windowHandle();
    ASSERT_TRUE(nativa);
    ASSERT_TRUE(test::attendi([&] { return QGuiApplication::focusWindow() == nativa; }));
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(nativa->flags() & Qt::WindowStaysOnTopHint);
    QTest::keyClicks(QApplication::focusWidget(), "DL1");
    b.sched.avanza(400);
    QTest::keyClicks(QApplication::focusWidget(), "ABC");
    EXPECT_FALSE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(w->windowHandle(), nativa);
    EXPECT_FALSE(nativa->flags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(nascoste.n, 0);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(QGuiApplication::focusWindow(), nativa);
    EXPECT_EQ(w->_aq_call->text(), "DL1ABC");
    w->removeEventFilter(&nascoste);
}

TEST(AddQsoWindow, ModoSalvatoNelProfiloEScrittoAllaChiusura) {
    const std::pair<const char*, const char*> casi[] = {{"Manuale", "manuale"}, {"CONTEST", "contest"}, {"xyz", "live"}};
    for (const auto& [salvato, atteso] : casi) {
        Banco b;
        b.profilo({{"callsign", "IK1ABC"}, {"addqso_modo", salvato}, {"aq_geom", "1200x700+10+20"}});
        AddQsoWindow* w = b.apri();
        EXPECT_EQ(w->_modo, atteso);
        EXPECT_EQ(w->_radio_card->isHidden(), QString(atteso) == "manuale");
        EXPECT_EQ(w->_lookup_row->isHidden(), QString(atteso) == "contest");
        EXPECT_EQ(w->_contest_head->isHidden(), QString(atteso) != "contest");
        w->_applica_modo(T("aq_modo_manuale"));
        w->resize(1300, 800);
        w->close();
        const Profili p = carica_profili(b.app.profili_path);
        EXPECT_EQ(p["Casa"]["addqso_modo"], "manuale");
        EXPECT_EQ(p["Casa"]["callsign"], "IK1ABC");
        const QString g = QString::fromStdString(p["Casa"]["aq_geom"].get<std::string>());
        EXPECT_TRUE(g.startsWith("1300x800+")) << g.toStdString();
    }
}

TEST(AddQsoWindow, ManualeUsaLUltimaDataEIlContestNascondeLaScheda) {
    Banco b;
    AddQsoWindow* w = b.apri();
    w->_applica_modo(T("aq_modo_manuale"));
    EXPECT_EQ(w->e_data->text(), "20240314");  // no insertion yet: today's UTC date
    EXPECT_TRUE(w->_radio_card->isHidden());
    EXPECT_TRUE(w->_contest_head->isHidden());
    EXPECT_FALSE(w->_lookup_row->isHidden());
    test::salva_png(w, "add_qso_manuale.png");
    b.app._addqso_ultima_data = QStringLiteral("20240102");
    w->_applica_modo(T("aq_modo_live"));
    w->_applica_modo(T("aq_modo_manuale"));
    EXPECT_EQ(w->e_data->text(), "20240102");
    EXPECT_EQ(w->e_ora->text(), "223005");
    b.orologio.avanza_ms(3000);
    b.sched.avanza(3000);
    EXPECT_EQ(w->e_ora->text(), "223005");  // the clock is off in Manual mode
    w->_applica_modo(T("aq_modo_contest"));
    EXPECT_FALSE(w->_radio_card->isHidden());
    EXPECT_TRUE(w->_lookup_row->isHidden());
    EXPECT_FALSE(w->_contest_head->isHidden());
    test::salva_png(w, "add_qso_contest.png");
}

TEST(AddQsoWindow, UnTastoNellOraFermaLOrologio) {
    Banco b;
    AddQsoWindow* w = b.apri();
    b.orologio.avanza_ms(1000);
    b.sched.avanza(1000);
    EXPECT_EQ(w->e_ora->text(), "223006");
    QTest::keyClick(w->e_ora, Qt::Key_Backspace);
    QTest::keyClicks(w->e_ora, "9");
    b.orologio.avanza_ms(5000);
    b.sched.avanza(5000);
    EXPECT_EQ(w->e_ora->text(), "223009");
    EXPECT_EQ(w->e_data->text(), "20240314");
    w->_applica_modo(T("aq_modo_live"));
    b.sched.avanza(1000);
    EXPECT_EQ(w->e_ora->text(), "223011");
}

TEST(AddQsoWindow, MenuEVariabiliDiBandaEModo) {
    Banco b;
    AddQsoWindow* w = b.apri();
    scegli(w->om_banda, "6m");
    EXPECT_EQ(w->_aq_freq->text(), "51.000");
    EXPECT_EQ(w->rc_banda->text(), "6M");
    scegli(w->om_modo, "CW");
    EXPECT_EQ(w->e_rst_tx->text(), "599");
    EXPECT_EQ(w->e_rst_rx->text(), "599");
    scegli(w->om_modo, "WSPR");
    EXPECT_EQ(w->e_rst_tx->text(), "-10");
    // Written by another window: the card follows, nothing else.
    w->_aq_var_banda->set("2m");
    w->_aq_var_modo->set("CW");
    EXPECT_EQ(w->_aq_freq->text(), "51.000");
    EXPECT_EQ(w->e_rst_tx->text(), "-10");
    EXPECT_EQ(w->om_banda->currentText(), "2m");
    EXPECT_EQ(w->rc_banda->text(), "2M");
    EXPECT_EQ(w->rc_modo->text(), "CW");
    // Any text is kept, and shown even though the menu does not offer it.
    w->_aq_var_modo->set("JS8");
    EXPECT_EQ(w->_aq_var_modo->get(), "JS8");
    EXPECT_EQ(w->om_modo->currentIndex(), -1);
    EXPECT_EQ(w->om_modo->placeholderText(), "JS8");
    // Typing a frequency updates the card at once.
    digita(w->_aq_freq, "14.074");
    EXPECT_EQ(w->rc_freq->text(), "14.074");
}

TEST(AddQsoWindow, PannelloDeiQsoPrecedentiEDoppioClic) {
    Banco b;
    QsoPtr vecchio = qso("QA1AA/P", "20200101", "1200", "20M", "SSB");
    QsoPtr recente = qso("QA1AA", "20240101", "1200", "40m", "CW");
    recente->set(u"lotw_qsl_rcvd", QStringLiteral("Y"));
    b.app.qsos_caricati = {vecchio, qso("QB1BB", "20240101", "1300", "20m", "SSB"), recente};
    b.app._aggiorna_tree();
    AddQsoWindow* w = b.apri();
    QList<int> aperti;
    w->_apri_editor = [&](int i) { aperti << i; };
    digita(w->_aq_call, "qa1aa");
    EXPECT_EQ(w->b4_titolo->text(), "QSO precedenti: 2");
    EXPECT_EQ(w->b4_slot->text(), "⛔  GIA' LAVORATO: 20M SSB");
    ASSERT_EQ(w->b4_lista->count(), 2);
    EXPECT_EQ(w->b4_lista->item(0)->text(), "01/01/24  40m  CW    --/--  [LoTW]");
    EXPECT_EQ(w->_qb_rows, QsoList({recente, vecchio}));
    test::salva_png(w, "add_qso_precedenti.png");
    // A filter hides the old QSO: its line opens nothing.
    b.app.qsos_filtrati = {recente};
    b.app._filtro_attivo = true;
    w->_qb_click(2);
    EXPECT_TRUE(aperti.isEmpty());
    w->_qb_click(1);
    EXPECT_EQ(aperti, QList<int>({0}));
    w->_qb_click(3);
    w->_qb_click(0);
    EXPECT_EQ(aperti.size(), 1);
    // Two characters empty the panel.
    digita(w->_aq_call, "QA");
    EXPECT_EQ(w->b4_titolo->text(), "QSO precedenti");
    EXPECT_TRUE(w->b4_slot->text().isEmpty());
    EXPECT_TRUE(w->b4_riepilogo->text().isEmpty());
    EXPECT_EQ(w->b4_lista->count(), 0);
    // A change of the log is seen at the next keystroke.
    b.app.qsos_caricati[1]->set(u"call", QStringLiteral("QA1AA"));
    b.app._aggiorna_tree();
    digita(w->_aq_call, "QA1AA");
    EXPECT_EQ(w->b4_titolo->text(), "QSO precedenti: 3");
    // The band menu refreshes the slot line.
    scegli(w->om_banda, "15m");
    EXPECT_TRUE(w->b4_slot->text().startsWith("★ Slot nuovo: 15M SSB")) << w->b4_slot->text().toStdString();
}

TEST(AddQsoWindow, PaeseEZoneDalNominativo) {
    Banco b;
    AddQsoWindow* w = b.apri();
    digita(w->_aq_call, "DL1ABC");
    EXPECT_EQ(w->_aq_country->text(), "Fed. Rep. of Germany");
    EXPECT_EQ(w->e_cqz->text(), "14");  // by the DXCC number: the entity list names it otherwise
    EXPECT_EQ(w->e_ituz->text(), "28");
    // Zones already there stay.
    w->e_cqz->setText("99");
    w->e_ituz->clear();
    digita(w->_aq_call, "I1ABC");
    EXPECT_EQ(w->_aq_country->text(), "Italy");
    EXPECT_EQ(w->e_cqz->text(), "99");
    EXPECT_EQ(w->e_ituz->text(), "28");
    // Typing in the country stops the fill until the next insertion.
    QTest::keyClicks(w->_aq_country, "x");
    digita(w->_aq_call, "F1ABC");
    EXPECT_EQ(w->_aq_country->text(), "Italyx");
    QTest::keyClick(w->btn_inserisci, Qt::Key_Space);
    ASSERT_EQ(b.app.qsos_caricati.size(), 1);
    EXPECT_FALSE(b.app.qsos_caricati[0]->contiene(u"dxcc"));
    digita(w->_aq_call, "F1ABC");
    EXPECT_EQ(w->_aq_country->text(), "France");
    EXPECT_EQ(w->e_cqz->text(), "14");
    EXPECT_EQ(w->e_ituz->text(), "27");
    // A call written without the key event: the public slot does the same.
    w->_aq_call->setText("JA1ABC");
    w->_su_cambio_call();
    EXPECT_EQ(w->_aq_country->text(), "Japan");
    // Other windows find the call entry by its name and fire a key release.
    auto* entry = w->findChild<QLineEdit*>("_aq_call");
    ASSERT_EQ(entry, w->_aq_call);
    entry->setText("EA8ABC");
    QKeyEvent rilascio(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString());
    QApplication::sendEvent(entry, &rilascio);
    EXPECT_EQ(w->_aq_country->text(), "Canary Is.");
}

TEST(AddQsoWindow, UnPrefissoIgnotoNonTieneIlPaeseDelNominativoPrima) {
    Banco b;
    AddQsoWindow* w = b.apri();
    ASSERT_FALSE(dxcc_da_nominativo(u"QA1ABC"));  // a prefix of no entity
    digita(w->_aq_call, "DL1ABC");
    ASSERT_EQ(w->_aq_country->text(), "Fed. Rep. of Germany");
    // The operator retypes the call: Germany's country and zones go.
    w->_aq_call->selectAll();
    digita(w->_aq_call, "QA1ABC");
    EXPECT_EQ(w->_aq_country->text(), "");
    EXPECT_EQ(w->e_cqz->text(), "");
    EXPECT_EQ(w->e_ituz->text(), "");
    QTest::keyClick(w->btn_inserisci, Qt::Key_Space);
    ASSERT_EQ(b.app.qsos_caricati.size(), 1);
    for (const char* campo : {"country", "cqz", "ituz", "dxcc", "cont"})
        EXPECT_FALSE(b.app.qsos_caricati[0]->contiene(QString::fromLatin1(campo))) << campo;
    // What the operator typed stays; another entity replaces only the fill's own zones.
    digita(w->_aq_call, "DL1ABC");
    digita(w->e_cqz, "5");
    digita(w->_aq_call, "QA1ABC");
    EXPECT_EQ(w->_aq_country->text(), "");
    EXPECT_EQ(w->e_cqz->text(), "5");
    EXPECT_EQ(w->e_ituz->text(), "");
    digita(w->_aq_call, "DL1ABC");
    w->e_cqz->clear();
    digita(w->_aq_call, "DL1ABC");
    digita(w->_aq_call, "F1ABC");
    EXPECT_EQ(w->_aq_country->text(), "France");
    EXPECT_EQ(w->e_cqz->text(), "14");
    EXPECT_EQ(w->e_ituz->text(), "27");  // not Germany's 28
}

namespace {
struct ClientFinto : ClientLookup {
    EsitoLookup esito;
    EsitoLookup lookup(const QString&) override { return esito; }
};
struct FabbricaFinta {
    EsitoLookup esito;
    QStringList login;
    FabbricaFinta() {
        imposta_fabbrica_lookup([this](ServizioLookup, const QString& u, const QString& p) {
            login << u + "/" + p;
            auto c = std::make_unique<ClientFinto>();
            c->esito = esito;
            return c;
        });
    }
    ~FabbricaFinta() { imposta_fabbrica_lookup({}); }
};
}  // namespace

TEST(AddQsoWindow, LookupDelNominativo) {
    Banco b;
    b.profilo({{"hamqth_username", " me "}, {"hamqth_password", "pw"}});
    AddQsoWindow* w = b.apri();
    w->_aq_lookup("hamqth");
    ASSERT_TRUE(test::attendi([&] { return !w->_aq_lookup_in_corso(); }));
    EXPECT_EQ(b.ultimo_avviso(), T("ed_call_vuoto"));
    w->_aq_call->setText("qa1aa");
    w->_aq_lookup("hamqth");
    ASSERT_TRUE(test::attendi([&] { return !w->_aq_lookup_in_corso(); }));
    EXPECT_EQ(b.amb.prompt.ultima("errore")->titolo, "HamQTH");  // no client installed
    FabbricaFinta f;
    w->_aq_lookup("qrz");
    ASSERT_TRUE(test::attendi([&] { return !w->_aq_lookup_in_corso(); }));
    EXPECT_EQ(b.ultimo_avviso(), T("qrz_no_config"));
    f.esito.second = LOOKUP_NOT_FOUND;
    w->_aq_lookup("hamqth");
    ASSERT_TRUE(test::attendi([&] { return !w->_aq_lookup_in_corso(); }));
    EXPECT_EQ(b.amb.prompt.ultima("info")->titolo, "HAMQTH");
    EXPECT_EQ(b.amb.prompt.ultima("info")->testo, T("lookup_non_trovato"));
    f.esito.second = QStringLiteral("HTTP 500: boom");
    w->_aq_lookup("hamqth");
    ASSERT_TRUE(test::attendi([&] { return !w->_aq_lookup_in_corso(); }));
    EXPECT_EQ(b.amb.prompt.ultima("errore")->testo, "HTTP 500: boom");
    EXPECT_EQ(f.login.last(), "me/pw");
    f.esito.second.reset();
    f.esito.first = {{"country", " Italy "}, {"grid", "jn45"}, {"name", "Mario"}, {"cq", ""}, {"state", "MI"}};
    w->e_ituz->setText("7");
    w->_aq_lookup("hamqth");
    ASSERT_TRUE(test::attendi([&] { return !w->_aq_lookup_in_corso(); }));
    EXPECT_EQ(w->_aq_country->text(), "Italy");
    EXPECT_EQ(w->e_locator->text(), "jn45");
    EXPECT_EQ(w->e_nome->text(), "Mario");
    EXPECT_EQ(w->e_state->text(), "MI");
    EXPECT_EQ(w->e_cqz->text(), "15");  // from the country
    EXPECT_EQ(w->e_ituz->text(), "7");
    // The looked-up country stays when the call is typed again.
    digita(w->_aq_call, "DL1ABC");
    EXPECT_EQ(w->_aq_country->text(), "Italy");
}

TEST(AddQsoWindow, VerificaDelSatellite) {
    Banco b;
    AddQsoWindow* w = b.apri();
    digita(w->_aq_sat, "rs44");
    EXPECT_EQ(w->_aq_sat->text(), "RS-44");
    EXPECT_EQ(w->_aq_var_banda->get(), "2m");
    EXPECT_EQ(w->_aq_freq->text(), "145.965");
    EXPECT_EQ(w->_var_banda_rx->get(), "70cm");
    EXPECT_EQ(w->e_freq_rx->text(), "435.640");
    EXPECT_EQ(w->e_sat_mode->text(), "V/U");
    EXPECT_FALSE(w->lbl_sat_status->isHidden());
    EXPECT_EQ(w->lbl_sat_status->text(), "✓ RS-44 · V/U · Lineare");
    for (QWidget* x : w->_rx_widgets) EXPECT_FALSE(x->isHidden());
    test::salva_png(w, "add_qso_satellite.png");
    digita(w->_aq_call, "QA1AA");
    QTest::keyClick(w->btn_inserisci, Qt::Key_Space);
    ASSERT_EQ(b.app.qsos_caricati.size(), 1);
    const QsoPtr q = b.app.qsos_caricati[0];
    EXPECT_EQ(q->get(u"sat_name"), "RS-44");
    EXPECT_EQ(q->get(u"prop_mode"), "SAT");
    EXPECT_EQ(q->get(u"band_rx"), "70cm");
    EXPECT_EQ(q->get(u"freq_rx"), "435.640");
    // The satellite of the last QSO again keeps what the operator left.
    w->_aq_freq->setText("145.970");
    w->_aq_verifica_sat();
    EXPECT_EQ(w->_aq_freq->text(), "145.970");
    digita(w->_aq_sat, "XX-99");
    EXPECT_EQ(w->lbl_sat_status->text(), T("addqso_sat_sconosciuto"));
    for (QWidget* x : w->_rx_widgets) EXPECT_TRUE(x->isHidden());
    EXPECT_TRUE(w->e_freq_rx->text().isEmpty());
    w->_aq_sat->clear();
    QTest::keyClick(w->_aq_sat, Qt::Key_Backspace);
    EXPECT_TRUE(w->lbl_sat_status->isHidden());
    // A second window starts from the last QSO's satellite, checked at once.
    AddQsoWindow* w2 = b.apri();
    EXPECT_EQ(w2->_aq_sat->text(), "RS-44");
    EXPECT_EQ(w2->_aq_var_banda->get(), "2m");
    EXPECT_FALSE(w2->lbl_sat_status->isHidden());
}

TEST(AddQsoWindow, SchedaRadioConLaRadioFinta) {
    Banco b;
    AddQsoWindow* w = b.apri();
    b.sched.avanza(200);
    EXPECT_EQ(w->rc_cat->text(), "○ CAT: OFFLINE • valori QSO");
    EXPECT_EQ(w->rc_split->text(), "SIMPLEX");
    EXPECT_EQ(w->rc_freq->text(), "14.225");  // mirrors the form
    b.rig->disp = true;
    b.rig->a = 7074000;
    b.rig->modo = "USB-D";
    b.rig->split = false;
    b.sched.avanza(1000);
    EXPECT_EQ(w->_aq_freq->text(), "7.074");
    EXPECT_EQ(w->_aq_var_banda->get(), "40m");
    EXPECT_EQ(w->_aq_var_modo->get(), "FT8");
    EXPECT_EQ(w->e_rst_tx->text(), "59");  // reports keep the mode's defaults it opened with
    EXPECT_EQ(w->rc_cat->text(), "● CAT: ONLINE  •  SIMPLEX");
    // Within the same band and mode the form keeps what was typed.
    w->_aq_freq->setText("7.075");
    b.rig->a = 7076000;
    b.sched.avanza(1000);
    EXPECT_EQ(w->_aq_freq->text(), "7.075");
    EXPECT_EQ(w->rc_freq->text(), "7.076");
    // A band change rewrites it.
    b.rig->a = 14074000;
    b.sched.avanza(1000);
    EXPECT_EQ(w->_aq_freq->text(), "14.074");
    EXPECT_EQ(w->_aq_var_banda->get(), "20m");
    // Split from the VFOs when the split query fails.
    b.rig->split_lancia = true;
    b.rig->b = 14079000;
    b.sched.avanza(1000);
    EXPECT_EQ(w->rc_split->text(), "SPLIT");
    // Manual mode: the card is hidden and the form never follows.
    w->_applica_modo(T("aq_modo_manuale"));
    b.rig->a = 3573000;
    b.sched.avanza(1000);
    EXPECT_EQ(w->_aq_freq->text(), "14.074");
    // Back in Live mode the form follows at the next change only.
    w->_applica_modo(T("aq_modo_live"));
    b.sched.avanza(1000);
    EXPECT_EQ(w->_aq_freq->text(), "14.074");
    b.rig->a = 7074000;
    b.sched.avanza(1000);
    EXPECT_EQ(w->_aq_freq->text(), "7.074");
    // A rig that throws: the status says so and the poll goes on.
    b.rig->tutto_lancia = true;
    b.sched.avanza(1000);
    EXPECT_EQ(w->rc_cat->text(), "○ CAT: non disponibile");
    b.rig->tutto_lancia = false;
    b.sched.avanza(1000);
    EXPECT_TRUE(w->rc_cat->text().startsWith("● CAT: ONLINE"));
}

TEST(AddQsoWindow, SincronizzazioneInizialeSetteTentativi) {
    Banco b;
    b.rig->disp = false;
    AddQsoWindow* w = b.apri();
    b.sched.avanza(180);  // before the first poll
    b.rig->disp = true;
    b.rig->a = 21074000;
    b.rig->modo = "USB";
    // Only the sync can fill now (the poll's first look comes at 200 ms).
    b.sched.avanza(320);
    EXPECT_EQ(w->_aq_freq->text(), "21.074");
    EXPECT_EQ(w->_aq_var_modo->get(), "SSB");
    // With no rig the sync gives up after seven tries.
    Banco c;
    c.app._omnirig.reset();
    c.apri();
    c.sched.avanza(3400);
    EXPECT_GT(c.sched.in_attesa(), 0);
    const int prima = c.sched.in_attesa();
    c.sched.avanza(200);
    EXPECT_LT(c.sched.in_attesa(), prima + 1);
}

TEST(AddQsoWindow, PulsanteLeggiRadioEISuoiAvvisi) {
    Banco b;
    AddQsoWindow* w = b.apri();
    b.app._omnirig.reset();
    QTest::mouseClick(w->btn_leggi_radio, Qt::LeftButton);
    EXPECT_EQ(b.amb.prompt.ultima("avviso")->titolo, T("dxc_omnirig_no"));
    EXPECT_EQ(b.ultimo_avviso(), T("dxc_omnirig_assente"));
    b.app._omnirig = b.rig;
    b.rig->disp = true;
    b.rig->a.reset();
    QTest::mouseClick(w->rc_leggi, Qt::LeftButton);
    b.risposte();
    EXPECT_EQ(b.ultimo_avviso(), T("aq_radio_no_lettura") + "\n\n---\n");
    b.rig->a = 7100000;
    b.rig->modo = "LSB";
    QTest::mouseClick(w->rc_leggi, Qt::LeftButton);
    b.risposte();
    EXPECT_EQ(w->_aq_freq->text(), "7.1");
    EXPECT_EQ(w->_aq_var_modo->get(), "SSB");
    EXPECT_EQ(w->rc_cat->text(), "CAT: OmniRig  •  7.1 MHz  •  LSB");
    EXPECT_EQ(b.avvisi(), 2);
}

TEST(AddQsoWindow, InserimentoConInvioFiltroEIdentita) {
    Banco b;
    b.app.entry_owner->setText(" iz0zzz ");
    b.app.entry_details->setText("QTH Roma JN61FV");
    b.app.qsos_caricati = {qso("QB1BB", "20240101", "1300", "20m", "SSB")};
    b.app.qsos_filtrati = {};
    b.app._filtro_attivo = true;  // a filter that matches nothing
    b.app._aggiorna_tree();
    AddQsoWindow* w = b.apri();
    w->show();
    w->activateWindow();
    QApplication::setActiveWindow(w);
    digita(w->_aq_call, "I1ABC");
    w->e_locator->setText("jn45");
    QTest::keyClick(w->_aq_call, Qt::Key_Return);
    ASSERT_EQ(b.app.qsos_caricati.size(), 2);
    const QsoPtr q = b.app.qsos_caricati.last();
    EXPECT_EQ(q->get(u"call"), "I1ABC");
    EXPECT_EQ(q->get(u"qso_date"), "20240314");
    EXPECT_EQ(q->get(u"time_on"), "223005");
    EXPECT_EQ(q->get(u"country"), "Italy");
    EXPECT_EQ(q->get(u"dxcc"), "248");
    EXPECT_EQ(q->get(u"cqz"), "15");
    EXPECT_EQ(q->get(u"station_callsign"), "IZ0ZZZ");
    EXPECT_EQ(q->get(u"operator"), "IZ0ZZZ");
    EXPECT_EQ(q->get(u"my_gridsquare"), "JN61FV");
    EXPECT_EQ(q->get(u"gridsquare"), "JN45");
    EXPECT_TRUE(b.app._log_modificato);
    EXPECT_EQ(b.app.qsos_filtrati, QsoList({q}));  // shown although it matches no filter
    EXPECT_EQ(b.app._qsos_attivi().size(), 1);
    for (QLineEdit* e : {w->_aq_call, w->_aq_country, w->e_locator, w->e_cqz, w->e_ituz}) EXPECT_TRUE(e->text().isEmpty());
    EXPECT_EQ(w->_aq_freq->text(), "14.225");
    EXPECT_EQ(w->lbl_contatore->text(), "1 QSO inseriti in questa sessione.");
    EXPECT_EQ(b.app._addqso_ultimi->banda, "20m");
    EXPECT_EQ(b.app._addqso_ultima_data, "20240314");
    // No own call: no station_callsign nor operator.
    b.app.entry_owner->clear();
    b.app.entry_details->clear();
    digita(w->_aq_call, "I2ABC");
    QTest::keyClick(w->e_locator, Qt::Key_Enter);
    ASSERT_EQ(b.app.qsos_caricati.size(), 3);
    EXPECT_FALSE(b.app.qsos_caricati.last()->contiene(u"station_callsign"));
    EXPECT_FALSE(b.app.qsos_caricati.last()->contiene(u"operator"));
    EXPECT_FALSE(b.app.qsos_caricati.last()->contiene(u"my_gridsquare"));
    EXPECT_EQ(w->lbl_contatore->text(), "2 QSO inseriti in questa sessione.");
    // Saved and read back, field by field.
    const QString path = b.amb.tmp.path() + QStringLiteral("/log.adi");
    b.app._scrivi_adif(path, b.app.qsos_caricati);
    const QsoList letti = b.app._leggi_adif_sicuro(QString::fromUtf8(test::CartellaTemp::leggi(path)));
    ASSERT_EQ(letti.size(), 3);
    for (int i = 1; i < 3; ++i) EXPECT_EQ(letti[i]->coppie(), b.app.qsos_caricati[i]->coppie()) << i;
}

TEST(AddQsoWindow, InserimentoRifiutatoEFinestreCheCondividonoGliUltimiValori) {
    Banco b;
    AddQsoWindow* w = b.apri();
    w->inserisci();
    EXPECT_EQ(b.ultimo_avviso(), T("addqso_err_call"));
    w->_aq_call->setText("I1ABC");
    w->_aq_var_banda->set("");
    w->_applica_modo(T("aq_modo_contest"));
    w->inserisci();
    EXPECT_EQ(b.ultimo_avviso(), T("aq_ctst_err_nome"));  // before the band check
    w->_applica_modo(T("aq_modo_manuale"));
    w->inserisci();
    EXPECT_EQ(b.ultimo_avviso(), T("addqso_err_banda"));
    EXPECT_TRUE(b.app.qsos_caricati.isEmpty());
    EXPECT_FALSE(b.app._log_modificato);
    EXPECT_EQ(w->_aq_call->text(), "I1ABC");

    scegli(w->om_banda, "40m");
    scegli(w->om_modo, "CW");
    w->e_data->setText("20231231");
    w->e_ora->setText("2359");
    w->inserisci();
    ASSERT_EQ(b.app.qsos_caricati.size(), 1);
    EXPECT_EQ(b.app.qsos_caricati[0]->get(u"time_on"), "2359");
    EXPECT_EQ(w->e_data->text(), "20231231");  // Manual keeps the date
    EXPECT_EQ(w->e_ora->text(), "223005");
    AddQsoWindow* w2 = b.apri();
    EXPECT_EQ(w2->_aq_var_banda->get(), "40m");
    EXPECT_EQ(w2->_aq_freq->text(), "7.100");
    EXPECT_EQ(w2->_aq_var_modo->get(), "CW");
    EXPECT_EQ(w2->e_rst_tx->text(), "599");
    w2->_applica_modo(T("aq_modo_manuale"));
    EXPECT_EQ(w2->e_data->text(), "20231231");
}

TEST(AddQsoWindow, CalendarioOggiInUtcEPassaggioDAnno) {
    const QByteArray tz_prima = qgetenv("TZ");
    qputenv("TZ", "EET-2");  // UTC+2, no daylight saving
    tzset();
    {
        Banco b;
        b.orologio.imposta(QDateTime(QDate(2024, 3, 14), QTime(22, 30), Qt::UTC));  // 00:30 local on the 15th
        AddQsoWindow* w = b.apri();
        w->e_data->setText("20231231");
        w->_apri_calendario();
        auto* c = qobject_cast<CalendarioAq*>(w->_calendario.data());
        ASSERT_TRUE(c);
        EXPECT_EQ(c->windowTitle(), "Scegli data");
        EXPECT_EQ(c->titolo_mese(), "Dicembre 2023");
        c->successivo();
        EXPECT_EQ(c->titolo_mese(), "Gennaio 2024");
        c->precedente();
        c->precedente();
        EXPECT_EQ(c->titolo_mese(), "Novembre 2023");
        c->scegli(5);
        EXPECT_EQ(w->e_data->text(), "20231105");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        b.sched.avanza(1000);
        EXPECT_EQ(w->e_data->text(), "20231105");  // the pick stops the clock
        // Today is the UTC date, highlighted and picked by "Oggi".
        w->e_data->setText("20240314");
        w->_apri_calendario();
        c = qobject_cast<CalendarioAq*>(w->_calendario.data());
        ASSERT_TRUE(c);
        auto* g14 = c->findChild<QPushButton*>("cal_giorno_14");
        auto* g15 = c->findChild<QPushButton*>("cal_giorno_15");
        ASSERT_TRUE(g14 && g15);
        EXPECT_TRUE(g14->property("oggi").toBool());
        EXPECT_FALSE(g15->property("oggi").toBool());
        test::salva_png(c, "add_qso_calendario.png");
        QTest::mouseClick(c->findChild<QPushButton*>("cal_oggi"), Qt::LeftButton);
        EXPECT_EQ(w->e_data->text(), "20240314");
    }
    if (tz_prima.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", tz_prima);
    tzset();
}

TEST(AddQsoWindow, QsoDaFuoriInOrdineSenzaFiltro) {
    Banco b;
    b.app.qsos_caricati = {qso("A", "20240101", "0930", "20m", "SSB"), qso("C", "20240101", "1200", "20m", "SSB")};
    b.app.qsos_filtrati = {b.app.qsos_caricati[0]};
    b.app._filtro_attivo = true;
    QsoPtr nuovo = qso("B", "20240101", "094500", "20m", "FT8");
    b.app._aggiungi_qso_da_fuori(nuovo);
    EXPECT_EQ(b.app.qsos_caricati[1], nuovo);  // "0930" sorts as 093000
    EXPECT_FALSE(b.app._filtro_attivo);
    EXPECT_EQ(b.app.qsos_filtrati, b.app.qsos_caricati);
    EXPECT_TRUE(b.app._log_modificato);
}

TEST(AddQsoWindow, DueLingueEDueAspetti) {
    struct Caso {
        const char* lingua;
        const char* aspetto;
        const char* titolo;
        const char* inserisci;
    };
    const Caso casi[] = {{"IT", "Light", "Aggiungi QSO", "✔ Inserisci QSO"},
                         {"IT", "Dark", "Aggiungi QSO", "✔ Inserisci QSO"},
                         {"EN", "Light", "Add QSO", "✔ Add QSO"},
                         {"EN", "Dark", "Add QSO", "✔ Add QSO"}};
    for (const Caso& c : casi) {
        Banco b;
        imposta_lingua(QString::fromLatin1(c.lingua));
        ThemeManager::istanza().imposta_aspetto(QString::fromLatin1(c.aspetto));
        b.app.qsos_caricati = {qso("QA1AA", "20240101", "1200", "20m", "SSB"), qso("QA1AA", "20230101", "1200", "40m", "CW")};
        b.app._aggiorna_tree();
        b.rig->disp = true;
        b.rig->a = 14205000;
        b.rig->modo = "USB";
        AddQsoWindow* w = b.apri();
        EXPECT_EQ(w->windowTitle(), c.titolo);
        EXPECT_EQ(w->btn_inserisci->text(), c.inserisci);
        EXPECT_EQ(w->styleSheet().contains("#1F3A5F"), QString(c.aspetto) == "Dark");
        b.sched.avanza(1200);
        digita(w->_aq_call, "QA1AA");
        digita(w->_aq_sat, "QO100");
        const QString nome = QStringLiteral("add_qso_%1_%2.png").arg(c.lingua, c.aspetto);
        test::salva_png(w, nome.toLatin1().constData());
        imposta_lingua(QStringLiteral("IT"));
        ThemeManager::istanza().imposta_aspetto(QStringLiteral("Light"));
    }
}
