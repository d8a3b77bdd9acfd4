// The DX cluster window offscreen against the loopback node, with the manual
// scheduler for its timers: connection and login, spots into the table,
// filters and marks, the reconnection countdown, options and user nodes in a
// real profiles file, commands, tuning through the OmniRig source on fakes,
// the Add QSO fill and the band map.
#include "config.h"
#include "gui/add_qso_window.h"
#include "gui/dxcluster/bandmap_window.h"
#include "gui/dxcluster/dxcluster_toast.h"
#include "gui/dxcluster/dxcluster_window.h"
#include "gui/theme_manager.h"
#include "gui/widgets.h"
#include "platform/clock.h"
#include "platform/pianificatore.h"
#include "radio/omnirig.h"
#include "ambiente_finestra.h"
#include "attendi.h"
#include "bandmap_affollata.h"
#include "fake_cluster_node.h"
#include "attendi_rig.h"
#include "fake_rig_barra.h"
#include "qso_util.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>

using namespace zok;
using namespace zok::dxcluster;

namespace {

DxSpot spot(const char* dx, const char* freq, const char* banda, const char* modo = "") {
    DxSpot s;
    s.utc = QStringLiteral("12:34");
    s.dx = QString::fromLatin1(dx);
    s.freq = QString::fromLatin1(freq);
    s.banda = QString::fromLatin1(banda);
    s.modo = QString::fromLatin1(modo);
    s.spotter = QStringLiteral("IK1ZZZ");
    return s;
}

QsoPtr qso(const char* call, const char* band, const char* mode) {
    auto q = std::make_shared<QsoRecord>();
    q->set(QStringLiteral("call"), QString::fromLatin1(call));
    q->set(QStringLiteral("band"), QString::fromLatin1(band));
    q->set(QStringLiteral("mode"), QString::fromLatin1(mode));
    return q;
}

struct Banco {
    test::AmbienteFinestra amb;
    PianificatoreManuale pian;
    OrologioFisso orologio{QDateTime(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC)};
    test::FakeClusterNode nodo;
    DXClusterWindow* win = nullptr;

    explicit Banco(const std::string& opzioni = "{}", const char* call = "IK1AAA", bool apri = true) {
        imposta_orologio(&orologio);
        amb.app.profili_path = amb.tmp.path() + QStringLiteral("/profili.json");
        const std::string json = std::string(R"({"Altro": {"callsign": "IZ0XX"}, "Casa": {"callsign": ")") + call +
                                 R"(", "locator": "JN45", "dxc_server_custom": {"Prova": ["127.0.0.1", )" +
                                 std::to_string(nodo.porta()) + R"(]}, "dxc_opzioni": )" + opzioni + "}}";
        amb.tmp.scrivi(QStringLiteral("profili.json"), QByteArray::fromStdString(json));
        amb.app.profilo_attivo = QStringLiteral("Casa");
        if (apri) crea();
    }
    ~Banco() {
        delete win;
        imposta_orologio(nullptr);
    }
    void crea() {
        win = new DXClusterWindow(&amb.app, &amb.app);
        win->om_server->setCurrentText(QStringLiteral("Prova"));
        win->show();
    }
    int righe() const { return win->modello->rowCount(); }
    QString dx(int r) const { return win->modello->riga(r).spot.dx; }
    bool attendi_stato(const QString& parte, int ms = 5000) {
        return test::attendi([&] { return win->lbl_stato->text().contains(parte); }, ms);
    }
    void connetti() {
        win->_connetti();
        ASSERT_TRUE(attendi_stato(QStringLiteral("127.0.0.1")));
        ASSERT_TRUE(test::attendi([&] { return nodo.connesso(); }));
    }
};

}  // namespace

// ---- connection ------------------------------------------------------------------

TEST(DxClusterFinestra, ConnettePoiLoginESpotNellaTabella) {
    Banco b;
    b.nodo.imposta_benvenuto("Welcome\r\nlogin: ");
    b.win->_connetti();
    EXPECT_EQ(b.win->lbl_stato->text(), T("dxc_connessione"));
    EXPECT_FALSE(b.win->btn_conn->isEnabled());
    ASSERT_TRUE(b.attendi_stato(T("dxc_connesso", {{"host", "127.0.0.1"}})));
    EXPECT_TRUE(b.win->btn_conn->isEnabled());
    EXPECT_EQ(b.win->btn_conn->text(), T("dxc_disconnetti"));
    ASSERT_TRUE(test::attendi([&] { return b.nodo.ricevuto() == "IK1AAA\r\n"; }));

    b.nodo.invia("DX de IK2XYZ:    14074.0  JA1ABC       FT8 -12 dB                  1234Z\r\n"
                 "DX de W1AW:       7025.5  ZL2AA        CW                         0801Z JN45\n"
                 "WWV de VE7CC <18>:   SFI=150, A=5, K=2, No Storms\r\n");
    ASSERT_TRUE(test::attendi([&] { return b.win->_code.spot_in_coda() == 2; }));
    EXPECT_EQ(b.righe(), 0);  // nothing before the drain
    b.pian.avanza(400);
    ASSERT_EQ(b.righe(), 2);
    EXPECT_EQ(b.dx(0), "ZL2AA");  // newest on top
    EXPECT_EQ(b.win->modello->riga(0).spot.banda, "40M");
    EXPECT_EQ(b.win->modello->riga(1).spot.modo, "FT8");
    EXPECT_EQ(b.win->lbl_count->text(), T("dxc_spot_count", {{"n", 2}}));
    EXPECT_TRUE(b.win->_ticker_full.contains(QStringLiteral("SFI=150")));
    b.pian.avanza(250);
    EXPECT_TRUE(b.win->lbl_ticker->text().contains(QStringLiteral("WWV")));

    // Paused: spots wait in the queue, announcements still reach the ticker.
    b.win->_toggle_pausa();
    EXPECT_EQ(b.win->btn_pause->text(), T("dxc_riprendi"));
    b.nodo.invia("DX de IK2XYZ: 21074.0 VK2AB FT8 1240Z\nTo ALL de IK1ZZZ: buongiorno a tutti\n");
    ASSERT_TRUE(test::attendi([&] { return b.win->_code.spot_in_coda() == 1; }));
    // The announcement may come in a later read than the spot.
    EXPECT_TRUE(test::attendi([&] {
        b.pian.avanza(400);
        return b.win->_ticker_full.contains(QStringLiteral("buongiorno"));
    }));
    EXPECT_EQ(b.righe(), 2);
    b.win->_toggle_pausa();
    b.pian.avanza(400);
    ASSERT_EQ(b.righe(), 3);
    EXPECT_EQ(b.dx(0), "VK2AB");
}

// At the opening size the status shows a failure's reason and the countdown
// whole, on two lines where the row is short, in both languages.
TEST(DxClusterFinestra, StatoLeggibileAllaLarghezzaDApertura) {
    for (const char* lingua : {"IT", "EN"}) {
        SCOPED_TRACE(lingua);
        imposta_lingua(lingua);
        Banco b;
        b.win->resize(980, 620);
        QApplication::processEvents();
        QLabel* l = b.win->lbl_stato;
        for (const QString& t : {QStringLiteral("✗ ") + T("dxc_err_host", {{"host", "dxc.ik5pwj-6.dyndns.org"}}),
                                 T("dxc_riconnetto_tra", {{"s", 30}, {"n", 12}}), T("dxc_connesso", {{"host", "dxc.nc7j.com"}})}) {
            const QRect serve = l->fontMetrics().boundingRect(QRect(0, 0, l->contentsRect().width(), 1000),
                                                              int(Qt::TextWordWrap), t);
            EXPECT_LE(serve.height(), l->contentsRect().height()) << t.toStdString() << " in " << l->width();
            EXPECT_LE(serve.width(), l->contentsRect().width()) << t.toStdString();
        }
        EXPECT_TRUE(l->wordWrap());
    }
    imposta_lingua("IT");
}

TEST(DxClusterFinestra, AvvioAutomaticoDopoSettecentoMillisecondi) {
    Banco b(R"({"autostart": true, "server": "Prova"})");
    b.pian.avanza(699);
    EXPECT_EQ(b.win->lettore(), nullptr);
    b.pian.avanza(1);
    ASSERT_NE(b.win->lettore(), nullptr);
    ASSERT_TRUE(b.attendi_stato(QStringLiteral("127.0.0.1")));
}

TEST(DxClusterFinestra, PortaFuoriIntervalloNonDiventaUnAltraPorta) {
    Banco b(R"({"auto_riconnetti": false})");
    b.win->_tutti_server.push_back({QStringLiteral("Grande"), QStringLiteral("127.0.0.1"), 65536 + b.nodo.porta()});
    b.win->_ricostruisci_menu_server(QStringLiteral("Grande"));
    b.win->_connetti();
    EXPECT_TRUE(b.win->lbl_stato->text().startsWith(QStringLiteral("✗ ")));
    EXPECT_TRUE(b.win->btn_conn->isEnabled());
    EXPECT_EQ(b.win->lettore(), nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(b.nodo.accettati(), 0);
}

TEST(DxClusterFinestra, SenzaCallAvvisaENonConnette) {
    Banco b("{}", "");
    b.win->_connetti();
    ASSERT_NE(b.amb.prompt.ultima("avviso"), nullptr);
    EXPECT_EQ(b.amb.prompt.ultima("avviso")->titolo, T("dxc_callsign_mancante"));
    EXPECT_EQ(b.win->lettore(), nullptr);
    EXPECT_EQ(b.win->lbl_stato->text(), T("dxc_disconnesso"));
    // The sidebar entry serves when the profile has no call.
    b.amb.app.entry_owner->setText(QStringLiteral(" iz1abc "));
    EXPECT_EQ(b.win->_own_call(), "IZ1ABC");
}

TEST(DxClusterFinestra, RiconnessioneConRitardiCrescentiEAzzeramento) {
    Banco b;
    b.connetti();
    b.nodo.chiudi_client();
    ASSERT_TRUE(b.attendi_stato(T("dxc_disconnesso")));
    b.pian.avanza(0);
    EXPECT_EQ(b.win->lbl_stato->text(), T("dxc_riconnetto_tra", {{"s", 5}, {"n", 1}}));
    EXPECT_TRUE(b.win->btn_conn->isEnabled());
    b.pian.avanza(4000);
    EXPECT_EQ(b.win->lbl_stato->text(), T("dxc_riconnetto_tra", {{"s", 1}, {"n", 1}}));
    EXPECT_EQ(b.nodo.accettati(), 1);
    b.pian.avanza(1000);
    ASSERT_TRUE(b.attendi_stato(QStringLiteral("127.0.0.1")));
    EXPECT_EQ(b.nodo.accettati(), 2);
    EXPECT_EQ(b.win->_tentativi_reconnect, 0);

    // A node that is gone: 5, 10, 20, 30, 30 s, each attempt numbered.
    b.nodo.smetti_di_ascoltare();
    b.nodo.chiudi_client();
    const int attesi[] = {5, 10, 20, 30, 30};
    for (int k = 1; k <= 5; ++k) {
        SCOPED_TRACE(k);
        ASSERT_TRUE(test::attendi([&] {
            b.pian.avanza(0);
            return b.win->_countdown_s > 0;
        }));
        EXPECT_EQ(b.win->_countdown_s, attesi[k - 1]);
        if (k == 1) {
            // A connection that ended: the countdown at once.
            EXPECT_EQ(b.win->lbl_stato->text(), T("dxc_riconnetto_tra", {{"s", attesi[k - 1]}, {"n", k}}));
            b.pian.avanza(attesi[k - 1] * 1000);
            EXPECT_EQ(b.win->_countdown_s, -1);
            continue;
        }
        // A refused connect: the reason stays readable for two seconds, then
        // the countdown shows with the reason as its tooltip.
        const QString motivo = QStringLiteral("✗ ") + T("dxc_err_rifiutata");
        EXPECT_EQ(b.win->lbl_stato->text(), motivo);
        b.pian.avanza(2000);
        EXPECT_EQ(b.win->lbl_stato->text(), T("dxc_riconnetto_tra", {{"s", attesi[k - 1] - 2}, {"n", k}}));
        EXPECT_EQ(b.win->lbl_stato->toolTip(), tooltip_semplice(motivo));
        b.pian.avanza((attesi[k - 1] - 2) * 1000);
        EXPECT_EQ(b.win->_countdown_s, -1);
    }
}

TEST(DxClusterFinestra, ConnessioneRifiutataMostraIlGuastoPoiIlConteggio) {
    Banco b(R"({"auto_riconnetti": false})");
    b.nodo.smetti_di_ascoltare();
    b.win->_connetti();
    ASSERT_TRUE(b.attendi_stato(QStringLiteral("✗ ")));
    EXPECT_TRUE(b.win->btn_conn->isEnabled());
    EXPECT_EQ(b.win->btn_conn->text(), T("dxc_connetti"));
    b.pian.avanza(60000);
    EXPECT_TRUE(b.win->lbl_stato->text().startsWith(QStringLiteral("✗ ")));  // no countdown when switched off
}

TEST(DxClusterFinestra, DisconnessioneVolutaEChiusuraNonRiconnettono) {
    {
        Banco b;
        b.connetti();
        b.win->_toggle_connessione();  // connected: disconnects
        ASSERT_TRUE(b.attendi_stato(T("dxc_disconnesso")));
        b.pian.avanza(60000);
        EXPECT_EQ(b.win->lbl_stato->text(), T("dxc_disconnesso"));
        EXPECT_EQ(b.nodo.accettati(), 1);
    }
    {
        // Closing during a countdown stops it.
        Banco b;
        b.connetti();
        b.nodo.chiudi_client();
        ASSERT_TRUE(test::attendi([&] {
            b.pian.avanza(0);
            return b.win->_countdown_s == 5;
        }));
        b.win->close();
        b.pian.avanza(60000);
        EXPECT_EQ(b.nodo.accettati(), 1);
    }
    {
        // Closing while the connection is still being made.
        Banco b;
        b.win->_connetti();
        b.win->close();
        b.pian.avanza(60000);
        QCoreApplication::processEvents();
        EXPECT_EQ(b.win->lettore(), nullptr);
    }
}

TEST(DxClusterFinestra, ConnettiDuranteIlConteggioLoAnnulla) {
    Banco b;
    b.connetti();
    b.nodo.chiudi_client();
    ASSERT_TRUE(test::attendi([&] {
        b.pian.avanza(0);
        return b.win->_countdown_s == 5;
    }));
    b.win->_toggle_connessione();
    ASSERT_TRUE(b.attendi_stato(QStringLiteral("127.0.0.1")));
    b.pian.avanza(10000);
    QCoreApplication::processEvents();
    EXPECT_EQ(b.nodo.accettati(), 2);  // one connection, not two
}

TEST(DxClusterFinestra, ConteggioFinitoSenzaCallTornaADisconnesso) {
    Banco b;
    b.connetti();
    // The own call goes away while connected.
    nlohmann::ordered_json p = carica_profili(b.amb.app.profili_path);
    p["Casa"]["callsign"] = "";
    ASSERT_TRUE(salva_profili(b.amb.app.profili_path, p));
    b.nodo.chiudi_client();
    ASSERT_TRUE(test::attendi([&] {
        b.pian.avanza(0);
        return b.win->_countdown_s == 5;
    }));
    b.pian.avanza(5000);
    EXPECT_EQ(b.amb.prompt.conta("avviso"), 1);
    EXPECT_EQ(b.win->lbl_stato->text(), T("dxc_disconnesso"));
    EXPECT_TRUE(b.win->btn_conn->isEnabled());
}

// ---- display rules -----------------------------------------------------------------

TEST(DxClusterFinestra, FiltriDiBandaModoECall) {
    Banco b;
    DXClusterWindow& w = *b.win;
    w._mostra_spot(spot("K1AA", "14074", "20M"));
    w._mostra_spot(spot("K1AB", "18000", "?"));
    EXPECT_EQ(b.righe(), 2);  // no band filter: "?" too

    w._toggle_banda(QStringLiteral("20M"));  // first click on a lit chip: 13 others stay on
    EXPECT_EQ(w._bande_accese().size(), 13);
    EXPECT_FALSE(w._bande_accese().contains("20M"));
    w._pulisci();
    w._mostra_spot(spot("K1AA", "14074", "20M"));
    w._mostra_spot(spot("K1AB", "18000", "?"));
    w._mostra_spot(spot("K1AC", "7074", "40M"));
    ASSERT_EQ(b.righe(), 1);
    EXPECT_EQ(b.dx(0), "K1AC");
    w._toggle_banda(QStringLiteral("20M"));  // a dark chip lights up
    EXPECT_EQ(w._bande_accese().size(), 14);

    // Mode: an empty mode is hidden by a mode filter; "All" means all in Italian too.
    w._filtri_banda.clear();
    w._pulisci();
    w._opz.filtro_modo = QStringLiteral("CW");
    w._mostra_spot(spot("K1AA", "14025", "20M", "CW"));
    w._mostra_spot(spot("K1AB", "14074", "20M", "FT8"));
    w._mostra_spot(spot("K1AC", "14200", "20M", ""));
    EXPECT_EQ(b.righe(), 1);
    w._opz.filtro_modo = QStringLiteral("All");
    w._mostra_spot(spot("K1AD", "14200", "20M", ""));
    EXPECT_EQ(b.righe(), 2);

    // The watch list: a wildcard and a plain prefix.
    w._watch_input->setText(QStringLiteral(" ik1* "));
    w._add_watch();
    w._watch_input->setText(QStringLiteral("CU"));
    w._add_watch();
    w._watch_input->setText(QStringLiteral("IK1*"));
    w._add_watch();
    EXPECT_EQ(w._opz.filtro_call, "IK1*,CU");
    EXPECT_TRUE(w._watch_input->text().isEmpty());
    w._pulisci();
    for (const char* c : {"IK1ABC", "CU3AA", "IK2ABC", "W1CU"}) w._mostra_spot(spot(c, "14074", "20M"));
    ASSERT_EQ(b.righe(), 2);
    EXPECT_EQ(b.dx(0), "CU3AA");
    EXPECT_EQ(b.dx(1), "IK1ABC");
    w._del_watch(QStringLiteral("CU"));
    EXPECT_EQ(w._opz.filtro_call, "IK1*");
    w._reset_watch();
    EXPECT_TRUE(w._opz.filtro_call.isEmpty());
}

TEST(DxClusterFinestra, CicloModiEChipInEntrambeLeLingue) {
    Banco b;
    DXClusterWindow& w = *b.win;
    QStringList visti;
    for (int i = 0; i < 7; ++i) {
        w._cicla_modo();
        visti << w._opz.filtro_modo;
    }
    EXPECT_EQ(visti, QStringList({"FT8", "FT4", "CW", "SSB", "RTTY", "PSK", "Tutti"}));
    imposta_lingua(QStringLiteral("EN"));
    w._opz.filtro_modo = QStringLiteral("All");
    w._aggiorna_box_bande();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* chip = w.findChild<QPushButton*>(QStringLiteral("chip_modo"));
    ASSERT_TRUE(chip);
    EXPECT_EQ(chip->text(), "All modes");
    w._cicla_modo();
    EXPECT_EQ(w._opz.filtro_modo, "FT8");
    imposta_lingua(QStringLiteral("IT"));
}

TEST(DxClusterFinestra, MarcheENotificheUnaPerPrefissoEBanda) {
    Banco b(R"({"evidenzia_nuovi": true})", "IK1AAA", false);
    b.amb.app.qsos_caricati = {qso("DL1ABC", "20m", "CW"), qso("JA1XYZ", "40M", "SSB")};
    b.crea();
    DXClusterWindow& w = *b.win;
    w._mostra_spot(spot("ZL2AA", "14074", "20M", "FT8"));
    EXPECT_EQ(w.modello->riga(0).marca, Marca::NuovoDxcc);
    EXPECT_EQ(b.amb.tmp.shell.suoni, 1);
    ASSERT_TRUE(w._toast);
    EXPECT_TRUE(w._toast->testo().contains(QStringLiteral("ZL2AA  ·  20M  FT8")));
    EXPECT_TRUE(w._toast->testo().contains(QStringLiteral("ZL")));
    w._mostra_spot(spot("ZL3BB", "14080", "20M"));  // same prefix and band: marked, not notified
    EXPECT_EQ(w.modello->riga(0).marca, Marca::NuovoDxcc);
    EXPECT_EQ(b.amb.tmp.shell.suoni, 1);
    w._mostra_spot(spot("ZL2AA", "7074", "40M"));  // another band notifies again
    EXPECT_EQ(b.amb.tmp.shell.suoni, 2);

    // Logged prefix: same band and mode no mark, a new band a new slot, an empty mode never.
    w._mostra_spot(spot("DL2XX", "14025", "20M", "CW"));
    EXPECT_EQ(w.modello->riga(0).marca, Marca::Nessuna);
    w._mostra_spot(spot("DL2XX", "7025", "40M", ""));
    EXPECT_EQ(w.modello->riga(0).marca, Marca::NuovoSlot);
    w._mostra_spot(spot("JA2YY", "7100", "40M", ""));
    EXPECT_EQ(w.modello->riga(0).marca, Marca::Nessuna);
    // Colours: the band's text colour stays, the mark gives the background.
    const QModelIndex i = w.modello->index(1, 1);
    EXPECT_EQ(w.modello->data(i, Qt::ForegroundRole).value<QColor>(), QColor("#4299E1"));
    EXPECT_EQ(w.modello->data(i, Qt::BackgroundRole).value<QColor>(), QColor("#3A2E12"));
    EXPECT_EQ(w._bandmap.at(QStringLiteral("DL2XX|40M")).status, "slot");
    EXPECT_EQ(w._bandmap.at(QStringLiteral("ZL2AA|20M")).status, "dxcc");

    // Both marks off: nothing marked, the band map gets plain entries.
    w._opz.evidenzia_nuovi = w._opz.evidenzia_slot = false;
    w._mostra_spot(spot("VK9ZZ", "21074", "15M"));
    EXPECT_EQ(w.modello->riga(0).marca, Marca::Nessuna);
    EXPECT_EQ(w._bandmap.at(QStringLiteral("VK9ZZ|15M")).status, "norm");
}

// A station logged while the window is open is no longer new: its spots
// shown are marked again (table and band map), and its next spot is not new;
// an edit in place moves the marks too. A prefix already notified is not
// notified again.
TEST(DxClusterFinestra, LeMarcheSeguonoIlLog) {
    Banco b(R"({"evidenzia_nuovi": true})");
    DXClusterWindow& w = *b.win;
    w._mostra_spot(spot("ZL2AA", "14074", "20M", "FT8"));
    ASSERT_EQ(w.modello->riga(0).marca, Marca::NuovoDxcc);
    ASSERT_EQ(b.amb.tmp.shell.suoni, 1);
    const QsoPtr q = qso("ZL2AA", "20m", "FT8");
    b.amb.app._area.aggiungi({q}, true);
    EXPECT_EQ(w.modello->riga(0).marca, Marca::Nessuna);
    EXPECT_EQ(w._bandmap.at(QStringLiteral("ZL2AA|20M")).status, "norm");
    w._mostra_spot(spot("ZL3BB", "14076", "20M", "FT8"));
    EXPECT_EQ(w.modello->riga(0).marca, Marca::Nessuna);
    w._mostra_spot(spot("ZL3BB", "7074", "40M", "FT8"));
    EXPECT_EQ(w.modello->riga(0).marca, Marca::NuovoSlot);
    // The QSO edited in place: 40 m worked, 20 m a new slot now.
    q->set(u"band", QStringLiteral("40m"));
    b.amb.app._area.modificati({q});
    EXPECT_EQ(w.modello->riga(0).marca, Marca::Nessuna);
    EXPECT_EQ(w.modello->riga(2).marca, Marca::NuovoSlot);
    EXPECT_EQ(w._bandmap.at(QStringLiteral("ZL2AA|20M")).status, "slot");
    // Removed: new again, but the prefix was notified on 20 m already.
    b.amb.app._area.rimuovi({q}, false);
    EXPECT_EQ(w.modello->riga(2).marca, Marca::NuovoDxcc);
    w._mostra_spot(spot("ZL2AA", "14074", "20M", "FT8"));
    EXPECT_EQ(w.modello->riga(0).marca, Marca::NuovoDxcc);
    EXPECT_EQ(b.amb.tmp.shell.suoni, 1);
}

// A flood of never-logged prefixes in one drain rings once and shows the
// newest of them, instead of a toast for each; every prefix and band still
// counts as notified.
TEST(DxClusterFinestra, UnaPienaDiPrefissiNuoviNotificaUnaVolta) {
    Banco b(R"({"evidenzia_nuovi": true})");
    DXClusterWindow& w = *b.win;
    for (const char* c : {"ZL2AA", "VK9AA", "3B8CF", "5R8AB", "VP8XY"}) w._code.metti_spot(spot(c, "14074", "20M", "FT8"));
    b.pian.avanza(400);
    ASSERT_EQ(b.righe(), 5);
    for (int r = 0; r < 5; ++r) EXPECT_EQ(w.modello->riga(r).marca, Marca::NuovoDxcc) << r;
    EXPECT_EQ(b.amb.tmp.shell.suoni, 1);
    EXPECT_EQ(w.findChildren<ToastDxcc*>().size(), 1);
    ASSERT_TRUE(w._toast);
    EXPECT_TRUE(w._toast->testo().contains(QStringLiteral("VP8XY  ·  20M  FT8")));

    w._code.metti_spot(spot("ZL2AB", "14075", "20M"));  // notified in the drain before
    b.pian.avanza(400);
    EXPECT_EQ(b.amb.tmp.shell.suoni, 1);
    w._code.metti_spot(spot("ZL2AA", "7074", "40M"));  // another band
    b.pian.avanza(400);
    EXPECT_EQ(b.amb.tmp.shell.suoni, 2);
    EXPECT_TRUE(w._toast->testo().contains(QStringLiteral("ZL2AA  ·  40M")));
}

// A flood is shown over short passes that follow one another, in arrival
// order, rather than in one pass that stalls the window; the newest possible
// new DXCC of the whole flood is notified once, at its end.
TEST(DxClusterFinestra, UnaPienaSiMostraAPassateBrevi) {
    Banco b(R"({"evidenzia_nuovi": true})");
    DXClusterWindow& w = *b.win;
    for (int i = 0; i < 2500; ++i)
        w._code.metti_spot(spot(QStringLiteral("K%1AA").arg(i).toLatin1().constData(), "14074", "20M", "CW"));
    w._code.metti_spot(spot("VP8XY", "14080", "20M", "CW"));
    w._code.metti_annuncio(QStringLiteral("WWV de W0MU <18>: SFI=150"));
    b.pian.avanza(400);
    EXPECT_EQ(w._n_spot, 1000);
    EXPECT_EQ(b.dx(0), "K999AA");
    EXPECT_TRUE(w._ticker_full.contains(QStringLiteral("SFI=150")));  // announcements do not wait
    EXPECT_EQ(b.amb.tmp.shell.suoni, 0);
    b.pian.avanza(10);
    EXPECT_EQ(w._n_spot, 2000);
    EXPECT_EQ(b.amb.tmp.shell.suoni, 0);
    b.pian.avanza(10);
    EXPECT_EQ(w._n_spot, 2501);
    EXPECT_EQ(b.dx(0), "VP8XY");
    EXPECT_EQ(b.dx(1), "K2499AA");
    EXPECT_EQ(b.amb.tmp.shell.suoni, 1);
    ASSERT_TRUE(w._toast);
    EXPECT_TRUE(w._toast->testo().contains(QStringLiteral("VP8XY")));
    // Then the ordinary pace again.
    w._code.metti_spot(spot("JA1ABC", "14074", "20M", "CW"));
    b.pian.avanza(10);
    EXPECT_EQ(w._n_spot, 2501);
    b.pian.avanza(390);
    EXPECT_EQ(w._n_spot, 2502);
}

// Another log opened: a large one is indexed in the background, and spots
// wait in the queue meanwhile rather than be marked against no index.
TEST(DxClusterFinestra, UnLogGrandeIndicizzatoInSottofondo) {
    Banco b(R"({"evidenzia_nuovi": true, "notifica_dxcc": false, "suono_dxcc": false})");
    DXClusterWindow& w = *b.win;
    QsoList log;
    for (int i = 0; i < 20000; ++i) log << qso(QStringLiteral("K%1AA").arg(i).toLatin1().constData(), "20m", "CW");
    log << qso("ZL2AA", "20m", "FT8");
    b.amb.app._area.apri(log, QString());
    ASSERT_TRUE(w._indice.in_costruzione());
    w._code.metti_spot(spot("ZL2AA", "14074", "20M", "FT8"));
    b.pian.avanza(400);
    EXPECT_EQ(w.modello->rowCount(), 0);  // waits for the index
    ASSERT_TRUE(test::attendi([&] { return !w._indice.in_costruzione(); }));
    b.pian.avanza(400);
    ASSERT_EQ(w.modello->rowCount(), 1);
    EXPECT_EQ(w.modello->riga(0).marca, Marca::Nessuna);
}

// Text from the node is shown as it stands: markup in a comment, an
// announcement or a call is never read as rich text.
TEST(DxClusterFinestra, TestoDalNodoComeSta) {
    Banco b(R"({"evidenzia_nuovi": true, "suono_dxcc": false})");
    DXClusterWindow& w = *b.win;
    DxSpot s = spot("ZL2AA", "14074", "20M", "FT8");
    s.commento = QStringLiteral("<b>big</b> <img src=x>");
    w._mostra_spot(s);
    const QString tip = w.modello->data(w.modello->index(0, 6), Qt::ToolTipRole).toString();
    EXPECT_TRUE(tip.contains(QStringLiteral("&lt;b&gt;big&lt;/b&gt;"))) << tip.toStdString();
    w._code.metti_annuncio(QStringLiteral("To ALL de <b>IK1ZZZ</b>: <i>ciao</i>"));
    b.pian.avanza(400);
    b.pian.avanza(250);
    EXPECT_EQ(w.lbl_ticker->textFormat(), Qt::PlainText);
    EXPECT_TRUE(w.lbl_ticker->text().contains(QStringLiteral("<b>IK1ZZZ</b>")));
    EXPECT_EQ(w.lbl_stato->textFormat(), Qt::PlainText);
    ASSERT_TRUE(w._toast);
    for (QLabel* l : w._toast->findChildren<QLabel*>()) EXPECT_EQ(l->textFormat(), Qt::PlainText);
}

TEST(DxClusterFinestra, ToastEntraRestaEsceEUnClicLoChiude) {
    Banco b(R"({"evidenzia_nuovi": true, "suono_dxcc": false})");
    DXClusterWindow& w = *b.win;
    w._mostra_spot(spot("ZL2AA", "14074", "20M", "FT8"));
    EXPECT_EQ(b.amb.tmp.shell.suoni, 0);  // sound switched off
    QPointer<ToastDxcc> t = w._toast;
    ASSERT_TRUE(t);
    EXPECT_DOUBLE_EQ(t->opacita(), 0.0);
    b.pian.avanza(25 * 9);
    EXPECT_DOUBLE_EQ(t->opacita(), 1.0);
    b.pian.avanza(3499);
    EXPECT_DOUBLE_EQ(t->opacita(), 1.0);
    b.pian.avanza(1 + 25 * 13);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(t.isNull());

    w._mostra_spot(spot("VK9AA", "14074", "20M", "FT8"));
    QPointer<ToastDxcc> u = w._toast;
    ASSERT_TRUE(u);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(u, &press);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(u.isNull());
}

TEST(DxClusterFinestra, TabellaTieneCinquecentoRigheEPulisciAzzera) {
    Banco b;
    DXClusterWindow& w = *b.win;
    for (int i = 0; i < 501; ++i) w._code.metti_spot(spot(qPrintable(QStringLiteral("K%1A").arg(i)), "14074", "20M"));
    b.pian.avanza(400);
    EXPECT_EQ(b.righe(), 500);
    EXPECT_EQ(b.dx(0), "K500A");
    EXPECT_EQ(b.dx(499), "K1A");  // the oldest went
    EXPECT_EQ(w.lbl_count->text(), T("dxc_spot_count", {{"n", 501}}));
    w._pulisci();
    EXPECT_EQ(b.righe(), 0);
    EXPECT_EQ(w.lbl_count->text(), T("dxc_spot_count", {{"n", 0}}));
    EXPECT_FALSE(w._bandmap.empty());  // band-map entries stay
}

TEST(DxClusterFinestra, TickerFermoFinoANovantaCaratteri) {
    Banco b;
    DXClusterWindow& w = *b.win;
    b.pian.avanza(250);
    EXPECT_EQ(w.lbl_ticker->text(), T("dxc_annunci_ph"));
    w._ticker_full = QString(90, u'a');
    w._ticker_full[0] = u'b';
    b.pian.avanza(200);
    EXPECT_EQ(w._ticker_full[0], u'b');
    w._ticker_full += u'c';
    b.pian.avanza(200);
    EXPECT_EQ(w._ticker_full.back(), u'b');
    EXPECT_EQ(w._ticker_full.size(), 91);
}

// ---- options and user nodes --------------------------------------------------------

TEST(DxClusterFinestra, OpzioniENodiNelFileProfiliConLeAltreChiavi) {
    Banco b(R"({"filtro_modo": "CW", "filtri_banda": ["40M", "20M"], "n_last_spot": "20", "qsy_dblclick": true})");
    DXClusterWindow& w = *b.win;
    EXPECT_EQ(w._opz.filtro_modo, "CW");
    EXPECT_EQ(w._bande_accese(), QStringList({"40M", "20M"}));
    EXPECT_EQ(w.om_n_last->currentText(), "20");
    EXPECT_TRUE(w._opz.qsy_dblclick);
    EXPECT_EQ(w.om_server->itemText(w.om_server->count() - 1), "Prova");

    // The options dialog, bound live, saved on closing.
    QDialog* d = w._apri_menu_opzioni();
    ASSERT_TRUE(d);
    d->findChild<QCheckBox*>(QStringLiteral("opz_banda_15M"))->setChecked(true);
    d->findChild<QCheckBox*>(QStringLiteral("opz_banda_40M"))->setChecked(false);
    EXPECT_EQ(w._bande_accese(), QStringList({"20M", "15M"}));
    d->findChild<QCheckBox*>(QStringLiteral("dxc_autostart"))->setChecked(true);
    d->findChild<QLineEdit*>(QStringLiteral("opz_filtro_call"))->setText(QStringLiteral("EA8*"));
    d->findChild<QComboBox*>(QStringLiteral("opz_modo"))->setCurrentIndex(0);
    d->close();
    const auto p = carica_profili(b.amb.app.profili_path);
    EXPECT_EQ(p["Altro"]["callsign"], "IZ0XX");
    EXPECT_EQ(p["Casa"]["locator"], "JN45");
    const auto& o = p["Casa"]["dxc_opzioni"];
    EXPECT_EQ(o.size(), 14u);
    EXPECT_EQ(o["filtri_banda"], nlohmann::ordered_json::parse(R"(["20M", "15M"])"));
    EXPECT_EQ(o["autostart"], true);
    EXPECT_EQ(o["filtro_call"], "EA8*");
    EXPECT_EQ(o["filtro_modo"], "Tutti");
    EXPECT_EQ(o["server"], "Prova");

    // A new node: the checks, then the menu, the selection and the file.
    QDialog* n = w._aggiungi_server();
    ASSERT_TRUE(n);
    n->findChild<QLineEdit*>(QStringLiteral("srv_nome"))->setText(QStringLiteral("Mio"));
    n->findChild<QLineEdit*>(QStringLiteral("srv_host"))->setText(QStringLiteral("dx.example.org"));
    auto* salva = n->findChild<QPushButton*>(QStringLiteral("srv_salva"));
    salva->click();
    EXPECT_EQ(b.amb.prompt.ultima("avviso")->titolo, T("dxc_dati_mancanti"));
    n->findChild<QLineEdit*>(QStringLiteral("srv_porta"))->setText(QStringLiteral("73x"));
    salva->click();
    EXPECT_EQ(b.amb.prompt.ultima("avviso")->titolo, T("dxc_porta_invalida"));
    n->findChild<QLineEdit*>(QStringLiteral("srv_porta"))->setText(QStringLiteral(" 7300 "));
    QPointer<QDialog> pn(n);
    salva->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(pn.isNull());
    EXPECT_EQ(w.om_server->currentText(), "Mio");
    const auto q = carica_profili(b.amb.app.profili_path);
    EXPECT_EQ(q["Casa"]["dxc_server_custom"]["Mio"], nlohmann::ordered_json::parse(R"(["dx.example.org", 7300])"));
    EXPECT_EQ(q["Casa"]["dxc_server_custom"]["Prova"][0], "127.0.0.1");
    EXPECT_EQ(q["Casa"]["dxc_opzioni"]["autostart"], true);

    // Closing the window saves the node chosen.
    w.close();
    EXPECT_EQ(carica_profili(b.amb.app.profili_path)["Casa"]["dxc_opzioni"]["server"], "Mio");
}

// ---- commands ----------------------------------------------------------------------

TEST(DxClusterFinestra, InviaSpotComandoLiberoEAggiorna) {
    Banco b(R"({"n_last_spot": "150"})");
    DXClusterWindow& w = *b.win;
    EXPECT_EQ(w._apri_invia_spot(), nullptr);  // not connected
    EXPECT_EQ(b.amb.prompt.ultima("avviso")->titolo, T("dxc_non_connesso"));
    b.nodo.imposta_benvenuto("login: ");
    b.connetti();
    ASSERT_TRUE(test::attendi([&] { return b.nodo.ricevuto() == "IK1AAA\r\n"; }));

    w._code.metti_spot(spot("JA1ABC", "14025.0", "20M", "CW"));
    b.pian.avanza(400);
    w.tree->selectRow(0);
    QDialog* d = w._apri_invia_spot();
    ASSERT_TRUE(d);
    auto* call = d->findChild<QLineEdit*>(QStringLiteral("spot_call"));
    auto* freq = d->findChild<QLineEdit*>(QStringLiteral("spot_freq"));
    EXPECT_EQ(call->text(), "JA1ABC");
    EXPECT_EQ(freq->text(), "14025.0");
    auto* invia = d->findChild<QPushButton*>(QStringLiteral("spot_invia"));
    freq->setText(QStringLiteral("14O25"));
    invia->click();
    EXPECT_EQ(b.amb.prompt.ultima("avviso")->titolo, T("dxc_freq_invalida"));
    call->setText(QStringLiteral(" k1abc "));
    freq->setText(QStringLiteral(" 14025.0 "));
    invia->click();
    EXPECT_EQ(b.amb.prompt.ultima("info")->testo, T("dxc_spot_ok", {{"call", "K1ABC"}, {"freq", "14025.0"}}));
    ASSERT_TRUE(test::attendi([&] { return b.nodo.ricevuto().endsWith("DX 14025.0 K1ABC\r\n"); }));

    w.e_comando->setText(QStringLiteral("  sh/wwv  "));
    w._invia_comando();
    EXPECT_TRUE(w.e_comando->text().isEmpty());
    w._richiedi_ultimi_spot();
    ASSERT_TRUE(test::attendi([&] { return b.nodo.ricevuto().endsWith("sh/wwv\r\nSH/DX 99\r\n"); }));
}

// ---- tuning and Add QSO --------------------------------------------------------------

namespace {
// OmniRig's COM objects, kept in this file: a rig with properties, writes,
// methods and a log of what was written.
class RigCom final : public OggettoCom {
public:
    QMap<QString, QVariant> proprieta;
    QSet<QString> scrittura_guasta;
    QSet<QString> metodi;
    QStringList registro;
    EsitoCom leggi(const QString& p) override {
        if (!proprieta.contains(p)) return EsitoCom::fallito(QStringLiteral("Unknown name ") + p);
        return EsitoCom::riuscito(proprieta.value(p));
    }
    EsitoCom scrivi(const QString& p, const QVariant& v) override {
        registro << QStringLiteral("put %1=%2").arg(p, v.toString());
        if (scrittura_guasta.contains(p)) return EsitoCom::fallito(QStringLiteral("Errore scrittura ") + p);
        proprieta[p] = v;
        return EsitoCom::riuscito();
    }
    EsitoCom chiama(const QString& m, const QVariantList& args) override {
        QStringList a;
        for (const QVariant& v : args) a << v.toString();
        registro << QStringLiteral("call %1(%2)").arg(m, a.join(u','));
        return metodi.contains(m) ? EsitoCom::riuscito() : EsitoCom::fallito(QStringLiteral("Errore metodo ") + m);
    }
    EsitoCom ha_metodo(const QString& nome) override { return EsitoCom::riuscito(metodi.contains(nome)); }
};

class OmniCom final : public OggettoCom {
public:
    std::shared_ptr<RigCom> rig = std::make_shared<RigCom>();
    EsitoCom leggi(const QString& p) override {
        if (p != u"Rig1") return EsitoCom::fallito(QStringLiteral("Unknown name"));
        EsitoCom e = EsitoCom::riuscito();
        e.oggetto = rig;
        return e;
    }
    EsitoCom scrivi(const QString&, const QVariant&) override { return EsitoCom::fallito(QStringLiteral("read-only")); }
    EsitoCom chiama(const QString&, const QVariantList&) override { return EsitoCom::fallito(QStringLiteral("no")); }
    EsitoCom ha_metodo(const QString&) override { return EsitoCom::riuscito(false); }
};

class ComLocale final : public ClientCom {
public:
    std::shared_ptr<OmniCom> omni = std::make_shared<OmniCom>();
    bool disponibile() const override { return true; }
    EsitoCom crea(const QString&) override {
        EsitoCom e = EsitoCom::riuscito();
        e.oggetto = omni;
        return e;
    }
};

struct BancoRig : Banco {
    ComLocale com;
    explicit BancoRig(const std::string& opz = R"({"qsy_dblclick": true})") : Banco(opz) {
        com.omni->rig->metodi.insert(QStringLiteral("SetSimplexMode"));
        PiattaformaRig p;
        p.windows = true;
        p.com = &com;
        amb.app._omnirig = std::make_shared<OmniRigControl>(1, p);
        // The rig is asked on its worker: each timer's answer comes in at its time.
        pian.dopo_ogni_azione([this] { test::attendi_rig(amb.app); });
    }
    // The rig's workers end while the fake COM server is still there.
    ~BancoRig() { test::ferma_rig(amb.app); }
    // The rig's worker has answered what the window asked.
    void risposte() { ASSERT_TRUE(test::attendi_rig(amb.app)); }
    RigCom& rig1() { return *com.omni->rig; }
};
}  // namespace

TEST(DxClusterFinestra, DoppioClicSintonizzaEApreAggiungiQso) {
    BancoRig b;
    DXClusterWindow& w = *b.win;
    w._code.metti_spot(spot("ZL2AA", "7074.5", "40M", "CW"));
    b.pian.avanza(400);
    w.tree->selectRow(0);
    ASSERT_FALSE(b.amb.app._aggiungi_qso_dlg);
    w._aggiungi_qso_da_spot();
    b.risposte();
    EXPECT_TRUE(b.rig1().registro.contains(QStringLiteral("call SetSimplexMode(7074500)")));
    EXPECT_EQ(w.lbl_stato->text(), T("dxc_qsy_fatto", {{"call", "ZL2AA"}, {"freq", "7074.5"}}));
    AddQsoWindow* aq = b.amb.app._aggiungi_qso_dlg;
    ASSERT_TRUE(aq);
    EXPECT_NE(aq->_aq_call->text(), "ZL2AA");  // filled 300 ms later
    b.pian.avanza(300);
    EXPECT_EQ(aq->_aq_call->text(), "ZL2AA");
    EXPECT_EQ(aq->_aq_freq->text(), "7.0745");
    EXPECT_EQ(aq->_aq_var_banda->get(), "40m");
    EXPECT_EQ(aq->_aq_var_modo->get(), "CW");

    // With the window open it is filled at once; a "?" band stays "?".
    w._code.metti_spot(spot("VK9XX", "18000", "?", "ssb"));
    b.pian.avanza(400);
    w.tree->selectRow(0);
    w._aggiungi_qso_da_spot();
    EXPECT_EQ(aq->_aq_call->text(), "VK9XX");
    EXPECT_EQ(aq->_aq_var_banda->get(), "?");
    EXPECT_EQ(aq->_aq_var_modo->get(), "SSB");
    aq->close();
    delete aq;
}

TEST(DxClusterFinestra, TreEsitiDelQsyPoiSempreIlRiempimento) {
    {
        // The rig refuses.
        BancoRig b;
        b.rig1().metodi.clear();
        b.rig1().scrittura_guasta.insert(QStringLiteral("Freq"));
        b.win->_code.metti_spot(spot("ZL2AA", "7074.0015", "40M", ""));
        b.pian.avanza(400);
        b.win->tree->selectRow(0);
        b.win->_qsy_da_spot();
        b.risposte();
        EXPECT_TRUE(b.rig1().registro.contains(QStringLiteral("put Freq=7074002")));
        EXPECT_EQ(b.amb.prompt.ultima("avviso")->testo, T("dxc_qsy_errore"));
    }
    {
        // SDR Console: no qsy; the error box, then the fill.
        BancoRig b;
        b.amb.app._omnirig = std::make_shared<test::RigControlFinto>();
        b.win->_code.metti_spot(spot("ZL2AA", "14074", "20M", "FT8"));
        b.pian.avanza(400);
        b.win->tree->selectRow(0);
        b.win->_aggiungi_qso_da_spot();
        EXPECT_EQ(b.amb.prompt.ultima("errore")->titolo, T("dxc_errore"));
        b.pian.avanza(300);
        ASSERT_TRUE(b.amb.app._aggiungi_qso_dlg);
        EXPECT_EQ(b.amb.app._aggiungi_qso_dlg->_aq_freq->text(), "14.074");
        delete b.amb.app._aggiungi_qso_dlg.data();
    }
    {
        // No rig at all.
        BancoRig b;
        auto rig = std::make_shared<test::RigControlFinto>();
        rig->disp = false;
        b.amb.app._omnirig = rig;
        b.win->_code.metti_spot(spot("ZL2AA", "14074", "20M", "FT8"));
        b.pian.avanza(400);
        b.win->tree->selectRow(0);
        b.win->_qsy_da_spot();
        EXPECT_EQ(b.amb.prompt.ultima("avviso")->titolo, T("dxc_omnirig_no"));
        EXPECT_EQ(b.amb.prompt.ultima("avviso")->testo, T("dxc_omnirig_assente"));
        EXPECT_EQ(b.win->_diagnostica_modi(), nullptr);
    }
}

TEST(DxClusterFinestra, VoceDellaBandmapSintonizzaDalNumero) {
    BancoRig b;
    b.win->_mostra_spot(spot("ZL2AA", "14074.26", "20M", "FT8"));
    b.win->_bandmap_apri(b.win->_bandmap.at(QStringLiteral("ZL2AA|20M")));
    b.risposte();
    EXPECT_TRUE(b.rig1().registro.contains(QStringLiteral("call SetSimplexMode(14074260)")));
    EXPECT_EQ(b.win->lbl_stato->text(), T("dxc_qsy_fatto", {{"call", "ZL2AA"}, {"freq", "14074.3"}}));
    b.pian.avanza(300);
    ASSERT_TRUE(b.amb.app._aggiungi_qso_dlg);
    EXPECT_EQ(b.amb.app._aggiungi_qso_dlg->_aq_freq->text(), "14.0743");
    delete b.amb.app._aggiungi_qso_dlg.data();
}

TEST(DxClusterFinestra, MenuContestualeECopia) {
    Banco b;
    DXClusterWindow& w = *b.win;
    w._code.metti_spot(spot("ZL2AA", "14074", "20M"));
    b.pian.avanza(400);
    w._copia_call();
    EXPECT_TRUE(b.amb.tmp.shell.appunti.isEmpty());  // no selection
    w._menu_contestuale(w.tree->visualRect(w.modello->index(0, 1)).center());
    auto* m = w.findChild<QMenu*>(QStringLiteral("dxc_menu"));
    ASSERT_TRUE(m);
    ASSERT_EQ(m->actions().size(), 3);
    m->actions()[2]->trigger();
    // The command runs once the menu has closed.
    QCoreApplication::processEvents();
    EXPECT_EQ(b.amb.tmp.shell.appunti, "ZL2AA");
    m->close();
}

TEST(DxClusterFinestra, DiagnosticaModiSuOmniRigESuSdrConsole) {
    BancoRig b;
    b.rig1().proprieta[QStringLiteral("Mode")] = QVariant::fromValue(qint64(pm::pmCW_U));
    b.rig1().proprieta[QStringLiteral("Freq")] = QVariant::fromValue(qint64(7025000));
    b.rig1().proprieta[QStringLiteral("StatusStr")] = QStringLiteral("On-line");
    QDialog* d = b.win->_diagnostica_modi();
    ASSERT_TRUE(d);
    d->findChild<QPushButton*>(QStringLiteral("diag_leggi"))->click();
    b.risposte();
    const QString t = d->findChild<QPlainTextEdit*>(QStringLiteral("diag_testo"))->toPlainText();
    EXPECT_TRUE(t.startsWith(QStringLiteral("Mode = 0x00800000 (8388608)  →  CW   freq=7025000   [On-line]"))) << t.toStdString();
    d->close();

    b.amb.app._omnirig = std::make_shared<test::RigControlFinto>();
    QDialog* e = b.win->_diagnostica_modi();
    ASSERT_TRUE(e);
    e->findChild<QPushButton*>(QStringLiteral("diag_leggi"))->click();
    e->findChild<QPushButton*>(QStringLiteral("diag_ini"))->click();
    const QString u = e->findChild<QPlainTextEdit*>(QStringLiteral("diag_testo"))->toPlainText();
    EXPECT_TRUE(u.startsWith(QStringLiteral("Errore: ")));
    EXPECT_TRUE(u.contains(QStringLiteral("\nErrore .ini: ")));
    e->close();
}

// ---- band map ------------------------------------------------------------------------

TEST(DxClusterFinestra, BandmapClicInvecchiamentoEScomparsa) {
    Banco b;
    DXClusterWindow& w = *b.win;
    w._mostra_spot(spot("ZL2AA", "14074", "20M", "FT8"));
    BandmapWindow* bm = w.apri_bandmap_finestra();
    ASSERT_TRUE(bm);
    EXPECT_EQ(w.apri_bandmap_finestra(), bm);  // one at a time
    bm->resize(1100, 720);
    b.pian.avanza(120);
    bm->_bmw_canvas->grab();  // draws
    EXPECT_EQ(bm->_bmw_canvas->width(), 168 * 14 + 12);
    VoceDisegnata box;
    for (const auto& v : voci_colonne(w._bandmap, bandmap_bande({}), bm->_bmw_canvas->height(),
                                      adesso_utc().toSecsSinceEpoch(), 0, 13))
        if (!v.chiave.isEmpty()) box = v;
    ASSERT_EQ(box.chiave, "ZL2AA|20M");
    bm->_bm_click_su(box.area.center() + QPoint(0, 14));  // just below the box: still the nearest
    ASSERT_TRUE(b.amb.app._aggiungi_qso_dlg);
    b.pian.avanza(300);
    EXPECT_EQ(b.amb.app._aggiungi_qso_dlg->_aq_freq->text(), "14.074");
    EXPECT_EQ(b.amb.app._aggiungi_qso_dlg->_aq_call->text(), "ZL2AA");
    // A click near a header opens nothing.
    delete b.amb.app._aggiungi_qso_dlg.data();
    bm->_bm_click_su(QPoint(10, 8));
    EXPECT_FALSE(b.amb.app._aggiungi_qso_dlg);

    // Aged after 2376 s, gone after 3600 s at the next drawing.
    b.orologio.avanza_ms(2377 * 1000);
    const auto d = disegno_voce(geometria_bandmap(bm->_bmw_canvas->height()), 5, w._bandmap.begin()->second,
                                adesso_utc().toSecsSinceEpoch());
    EXPECT_EQ(d.fondo, QColor("#141b24"));
    b.orologio.avanza_ms(1300 * 1000);
    b.pian.avanza(20000);
    bm->_bmw_canvas->grab();
    EXPECT_TRUE(w._bandmap.empty());

    // Only the bands switched on, or a message when none has a column.
    w._toggle_banda(QStringLiteral("20M"));
    bm->ridisegna();
    EXPECT_EQ(bm->_bmw_canvas->width(), 168 * 13 + 12);
    w.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w._bmw);  // closes with the cluster window
}

TEST(DxClusterFinestra, LanciatoreEAspettoScuroInEntrambiGliAspetti) {
    Banco b("{}", "IK1AAA", false);
    b.amb.app._installa_lanciatori();
    b.amb.app.apri_dx_cluster();
    auto* w = qobject_cast<DXClusterWindow*>(b.amb.app._dxc_win.data());
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), T("dxc_titolo"));
    // Black in either appearance.
    EXPECT_EQ(w->palette().color(QPalette::Window), QColor("#000000"));
    b.amb.app._set_tema(QStringLiteral("Light"));
    EXPECT_EQ(w->palette().color(QPalette::Window), QColor("#000000"));
    w->close();
}

namespace {

QImage disegnata(Bandmap& bm, const QStringList& bande, qint64 adesso, const QRect& zona = {}) {
    QImage img(168 * int(bande.size()) + 12, 720, QImage::Format_RGB32);
    img.fill(Qt::darkRed);
    QPainter p(&img);
    if (!zona.isNull()) p.setClipRect(zona);
    disegna_bandmap(p, bm, bande, 720, adesso, nullptr, zona);
    return img;
}

}  // namespace

// Entries an hour old go as spots arrive, whether the band map is open or
// not: the map does not grow while it is closed.
TEST(DxClusterFinestra, BandmapPotataAllArrivoAncheChiusa) {
    Banco b;
    DXClusterWindow& w = *b.win;
    ASSERT_FALSE(w._bmw);
    for (int minuto = 0; minuto < 180; ++minuto) {
        for (int i = 0; i < 20; ++i)
            w._mostra_spot(spot(QStringLiteral("K%1X%2").arg(minuto).arg(i).toLatin1().constData(), "14074", "20M"));
        b.orologio.avanza_ms(60 * 1000);
    }
    // Three hours of spots, one hour kept: 61 minutes of 20 calls at most.
    EXPECT_LE(w._bandmap.size(), 61u * 20u);
    EXPECT_GE(w._bandmap.size(), 60u * 20u);
    const qint64 adesso = adesso_utc().toSecsSinceEpoch();
    for (const auto& [k, v] : w._bandmap) EXPECT_LE(adesso - v.ts, 3600 + 60) << k.toStdString();
    EXPECT_FALSE(w._bandmap.count(QStringLiteral("K0X0|20M")));
}

// Drawing a part of the map gives exactly the pixels of a full drawing there,
// and leaving out what later entries cover whole changes no pixel: the map
// as drawn entry by entry, every one of them.
TEST(DxClusterFinestra, BandmapDisegnoDiUnaParteComeIntero) {
    const qint64 adesso = 1'700'000'000;
    Bandmap bm = test::bandmap_affollata(20000, adesso);
    const QStringList bande = bandmap_bande({});
    const QImage intero = disegnata(bm, bande, adesso);
    // Every entry drawn in order over a map without entries.
    Bandmap vuota;
    QImage riferimento(intero.size(), QImage::Format_RGB32);
    riferimento.fill(Qt::darkRed);
    {
        QPainter p(&riferimento);
        disegna_bandmap(p, vuota, bande, 720, adesso, nullptr);
        QFont f(QStringLiteral("monospace"));
        f.setStyleHint(QFont::Monospace);
        f.setPointSize(10);
        p.setFont(f);
        const auto g = geometria_bandmap(720);
        for (int i = 0; i < bande.size(); ++i)
            for (const auto& [khz, voce] : bm.della_banda(bande[i])) {
                const DisegnoVoce d = disegno_voce(g, i, voce->second, adesso);
                p.setPen(Qt::black);
                p.setBrush(d.fondo);
                p.drawRect(d.box.adjusted(0, 0, -1, -1));
                p.setPen(d.colore_testo);
                p.drawText(QPoint(d.testo.x(), d.testo.y() + p.fontMetrics().ascent() / 2 - 1), d.etichetta);
            }
    }
    EXPECT_EQ(intero, riferimento);
    for (const QRect zona : {QRect(0, 0, 400, 300), QRect(500, 250, 168, 60), QRect(170, 600, 900, 120),
                             QRect(1000, 0, 1370, 720), QRect(840, 340, 1, 1)}) {
        const QImage parte = disegnata(bm, bande, adesso, zona);
        EXPECT_EQ(parte.copy(zona), intero.copy(zona)) << zona.x() << "," << zona.y();
    }
    // A small part reads only the entries near it.
    std::vector<VoceDisegnata> voci;
    QImage img(intero.size(), QImage::Format_RGB32);
    QPainter p(&img);
    disegna_bandmap(p, bm, bande, 720, adesso, &voci, QRect(840, 340, 100, 40));
    size_t con_chiave = 0;
    for (const VoceDisegnata& v : voci) con_chiave += !v.chiave.isEmpty();
    EXPECT_LT(con_chiave, 2 * bm.size() / 20);
}
