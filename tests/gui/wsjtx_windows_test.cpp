// The ZOK Alert and WSJT-X listener windows over loopback UDP, with the
// manual scheduler and a fixed clock: boxes clicked and the Reply caught on
// the sender's socket, double clicks into the Add QSO entry, QSOs into the
// log, the listener's rows, adds and states.
#include "config.h"
#include "gui/wsjtx/wsjtx_listener.h"
#include "gui/wsjtx/zok_alert_window.h"
#include "platform/clock.h"
#include "platform/pianificatore.h"
#include "platform/udp.h"
#include "ambiente_finestra.h"
#include "attendi.h"
#include "qso_util.h"
#include "rete_isolata.h"
#include "wsjtx_datagrammi.h"

#include <QApplication>
#include <QCheckBox>
#include <QHelpEvent>
#include <QToolTip>
#include "gui/top_bar.h"
#include <QFileInfo>
#include <QProcess>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QNetworkDatagram>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QUdpSocket>
#include <gtest/gtest.h>

using namespace zok;
using zok::test::CampiDecode;
using zok::test::CampiLogged;

namespace {

// Every socket the windows open is bound to a free port, never to 2237 on the host.
struct PorteLibere {
    PorteLibere() {
        imposta_fabbrica_socket_udp([](const OpzioniSocketUdp& o, QString* e) {
            OpzioniSocketUdp libera = o;
            if (o.porta == 2237) libera.porta = 0;
            return apri_socket_udp_sistema(libera, e);
        });
    }
    ~PorteLibere() { imposta_fabbrica_socket_udp({}); }
};

void clic(QWidget* w, bool doppio = false) {
    const QPointF p(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, p, w->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    if (doppio) {
        QMouseEvent dbl(QEvent::MouseButtonDblClick, p, w->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
        QApplication::sendEvent(w, &dbl);
    }
}

// A stand-in for the Add QSO window: a top-level window with the call entry.
struct FinestraAggiungi : QWidget {
    QLineEdit* call = new QLineEdit(this);
    int rilasci = 0;
    FinestraAggiungi() {
        call->setObjectName(QStringLiteral("_aq_call"));
        call->installEventFilter(this);
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == call && e->type() == QEvent::KeyRelease) ++rilasci;
        return false;
    }
};

struct BancoAlert {
    test::AmbienteFinestra amb;
    PorteLibere porte;
    PianificatoreManuale pian;
    OrologioFisso orologio{QDateTime(QDate(2024, 1, 1), QTime(12, 0), Qt::UTC)};
    ZOKAlertWindow* win = nullptr;
    QUdpSocket wsjtx;
    quint16 porta = 0;

    BancoAlert() {
        imposta_orologio(&orologio);
        win = new ZOKAlertWindow(&amb.app, &amb.app);
        win->show();
        porta = win->monitor().porta_locale();
        wsjtx.bind(QHostAddress::LocalHost, 0);
    }
    ~BancoAlert() {
        delete win;
        imposta_orologio(nullptr);
    }
    void invia(const QByteArray& d) { wsjtx.writeDatagram(d, QHostAddress::LocalHost, porta); }
    // Waits for the receive thread to queue something, then runs the pump.
    void pompa() {
        EXPECT_TRUE(test::attendi([&] { return !win->monitor().coda_vuota(); }));
        pian.avanza(300);
        pian.avanza(30);
    }
};

}  // namespace

TEST(ZokAlertWindow, BoxClicReplyDoppioClicEQsoAlLog) {
    BancoAlert b;
    ASSERT_NE(b.porta, 0);
    EXPECT_EQ(b.win->windowTitle(), QStringLiteral("ZOK ALERT — Monitor WSJT-X (Box View)"));
    EXPECT_EQ(b.win->etichetta_stato()->text(), QStringLiteral("● in ascolto…"));
    b.amb.app.entry_owner->setText(QStringLiteral("iu0zzz"));
    b.amb.app.qsos_caricati = {nuovo_qso({{"call", "A1A"}, {"qso_date", "20240101"}, {"time_on", "0930"}}),
                               nuovo_qso({{"call", "B2B"}, {"qso_date", "20240101"}, {"time_on", "1300"}})};
    b.amb.app.qsos_filtrati = {b.amb.app.qsos_caricati[1]};
    b.amb.app._filtro_attivo = true;
    b.amb.app._aggiorna_tree();

    b.invia(test::status_completo("WSJT-X", 14074000, "FT8").bytes());
    b.pompa();
    EXPECT_EQ(b.win->etichetta_banda()->text(), QStringLiteral("20m  FT8"));
    CampiDecode d;
    d.messaggio = QStringLiteral("CQ DX IK1ABC JN45");
    b.invia(test::decode_completo(d).bytes());
    CampiDecode m = d;
    m.messaggio = QStringLiteral("IU0ZZZ F4ABC -12");
    b.invia(test::decode_completo(m).bytes());
    b.pompa();
    ASSERT_TRUE(test::attendi([&] { return b.win->box_in_ordine().size() == 2 || (b.pian.avanza(300), false); }));
    EXPECT_EQ(b.win->box_in_ordine()[0]->call(), QStringLiteral("F4ABC"));  // for me first
    BoxZok* box = b.win->box("IK1ABC");
    ASSERT_TRUE(box);
    test::salva_png(b.win, "zok_alert.png");

    // A single click: the Reply 220 ms later, to the sender's socket.
    clic(box);
    b.pian.avanza(219);
    EXPECT_FALSE(b.wsjtx.hasPendingDatagrams());
    b.pian.avanza(1);
    ASSERT_TRUE(b.wsjtx.waitForReadyRead(3000));
    EXPECT_EQ(b.wsjtx.receiveDatagram().data().toHex(),
              wsjtx::codifica_reply("WSJT-X", d.ms, d.snr, d.dt, d.df, "~", d.messaggio).toHex());
    EXPECT_EQ(b.win->etichetta_stato()->text(), QStringLiteral("● Chiamata TX -> IK1ABC"));
    EXPECT_FALSE(b.wsjtx.waitForReadyRead(100)) << "a second Reply";

    // A double click: no Reply, the call into the Add QSO entry 150 ms later.
    FinestraAggiungi aq;
    aq.call->setText(QStringLiteral("OLD"));
    aq.show();
    clic(box);
    b.pian.avanza(100);
    clic(box, true);
    b.pian.avanza(400);
    EXPECT_FALSE(b.wsjtx.waitForReadyRead(200)) << b.wsjtx.receiveDatagram().data().toHex().constData();
    EXPECT_EQ(aq.call->text(), QStringLiteral("IK1ABC"));
    EXPECT_EQ(aq.rilasci, 1);

    // WSJT-X logs the QSO: in the log, in order, filter dropped, box DUPE.
    CampiLogged l;
    l.ms_on = 10 * 3600000;
    b.invia(test::logged_completo(l).bytes());
    b.pompa();
    EXPECT_EQ(test::chiamate(b.amb.app.qsos_caricati), QStringList({"A1A", "IK1ABC", "B2B"}));
    EXPECT_EQ(b.amb.app.qsos_filtrati, b.amb.app.qsos_caricati);
    EXPECT_FALSE(b.amb.app._filtro_attivo);
    EXPECT_TRUE(b.amb.app._log_modificato);
    EXPECT_EQ(b.win->etichetta_stato()->text(), QStringLiteral("● A LOG: IK1ABC"));
    b.pian.avanza(300);
    EXPECT_EQ(b.win->monitor().cards()["IK1ABC"].tag, QStringLiteral("DUPE"));
}

// At its opening size and larger, a period of ordinary FT8 messages (the
// longest forms: hashed calls, compound calls, reports) fills five columns
// that share the width, with no scroll bar across; long texts are cut, the
// whole text in the tooltip.
TEST(ZokAlertWindow, CinqueColonneAllaLarghezzaDellaFinestra) {
    BancoAlert b;
    b.amb.app.entry_owner->setText(QStringLiteral("IU0ZZZ"));
    const char* messaggi[] = {
        "CQ DX VK9/IK1ABCD JN45", "<PJ4/K1ABC> <VK9XX/W1XYZ> RR73", "IU0ZZZ 3DA0/ZS6ABC -21",
        "CQ NA KH6/JA1XYZQ BL11", "EA8/DL1ABCD G4XYZ R-07", "CQ DX VP8/G3ABCDE GD18",
        "F4ABC/P OH2XYZ/M -15", "CQ TEST 9A1/OE3ABC JN75", "<IU0ZZZ/P> KP4/W9XYZ R+02",
        "CQ JA ZL4/VK2ABCD RF70", "SV9/DL2XYZ LU1ABC RRR", "CQ DX PY0F/PY2ABC HI36",
        "VE3/G4ABC K1XYZ/7 73", "CQ EU UA9/DK1ABCD LO88", "HB0/DL3XYZ ON4ABC R-11",
        "CQ DX CE0Y/CE3ABC DG52", "IU0ZZZ ZD8/G0ABCD RR73",
    };
    for (const char* m : messaggi) {
        CampiDecode d;
        d.messaggio = QString::fromLatin1(m);
        b.invia(test::decode_completo(d).bytes());
    }
    ASSERT_TRUE(test::attendi([&] {
        b.pian.avanza(300);
        return b.win->box_in_ordine().size() == 17;
    })) << b.win->box_in_ordine().size();
    test::salva_png(b.win, "zok_alert_17.png");
    for (const QSize dim : {QSize(920, 600), QSize(1100, 700), QSize(1600, 900)}) {
        SCOPED_TRACE(dim.width());
        b.win->resize(dim);
        QApplication::processEvents();
        b.pian.avanza(300);
        QApplication::processEvents();
        QScrollArea* area = b.win->area_box();
        const int visibile = area->viewport()->width();
        EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
        const QList<BoxZok*> box = b.win->box_in_ordine();
        ASSERT_GE(box.size(), 5);
        for (int c = 0; c < 5; ++c) {
            const QRect g(box[c]->mapTo(area->viewport(), QPoint(0, 0)), box[c]->size());
            EXPECT_GE(g.left(), 0) << c;
            EXPECT_LE(g.right(), visibile) << c;
            EXPECT_EQ(g.top(), box[0]->mapTo(area->viewport(), QPoint(0, 0)).y()) << c;  // one row
            EXPECT_LE(std::abs(g.width() - box[0]->width()), 1) << c;                    // a fifth each
        }
        EXPECT_GE(box[4]->mapTo(area->viewport(), QPoint(box[4]->width(), 0)).x(), visibile - 10);
    }
    // A cut message shows "…" and the whole text as its tooltip.
    b.win->resize(920, 600);
    QApplication::processEvents();
    BoxZok* lungo = b.win->box("PJ4/K1ABC");
    ASSERT_TRUE(lungo);
    EXPECT_TRUE(lungo->messaggio_visibile().endsWith(u'…')) << lungo->messaggio_visibile().toStdString();
    QHelpEvent e(QEvent::ToolTip, QPoint(5, 5), lungo->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(lungo, &e);
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("&lt;PJ4/K1ABC&gt; &lt;VK9XX/W1XYZ&gt; RR73")))
        << QToolTip::text().toStdString();
    QToolTip::hideText();
}

// A new period reuses the grid's places: no widget is built or styled for a
// box, whatever the traffic.
TEST(ZokAlertWindow, IPostiDellaGrigliaSonoRiusati) {
    BancoAlert b;
    auto periodo = [&](quint32 ms, const QString& prefisso) {
        for (int i = 0; i < 12; ++i) {
            CampiDecode d;
            d.ms = ms;
            d.messaggio = QStringLiteral("CQ %1%2ABC FN42").arg(prefisso).arg(i);
            b.invia(test::decode_completo(d).bytes());
        }
        ASSERT_TRUE(test::attendi([&] {
            b.pian.avanza(300);
            const QList<BoxZok*> box = b.win->box_in_ordine();
            return box.size() == 12 && box[0]->call().startsWith(prefisso);
        }));
    };
    periodo(1000, QStringLiteral("K"));
    const QList<BoxZok*> prima = b.win->findChildren<BoxZok*>();
    periodo(16000, QStringLiteral("W"));
    periodo(31000, QStringLiteral("N"));
    EXPECT_EQ(b.win->findChildren<BoxZok*>(), prima);
    for (BoxZok* w : prima) EXPECT_TRUE(w->styleSheet().isEmpty());
    b.win->_pulisci();
    EXPECT_TRUE(b.win->box_in_ordine().isEmpty());
    EXPECT_EQ(b.win->findChildren<BoxZok*>(), prima);
}

// The boxes follow the main window's log: a QSO edited in place, or logged
// by hand, classes the station's box again at once.
TEST(ZokAlertWindow, LeClassiSeguonoIlLogDellaFinestraPrincipale) {
    BancoAlert b;
    const QsoPtr q = nuovo_qso({{"call", "IK1ABC"}, {"band", "20m"}, {"mode", "FT8"}});
    b.amb.app._area.apri({q}, QString());
    b.invia(test::status_completo("WSJT-X", 14074000, "FT8").bytes());
    CampiDecode d;
    d.messaggio = QStringLiteral("CQ IK1ABC JN45");
    b.invia(test::decode_completo(d).bytes());
    d.messaggio = QStringLiteral("CQ F4ABC JN18");
    b.invia(test::decode_completo(d).bytes());
    ASSERT_TRUE(test::attendi([&] {
        b.pian.avanza(300);
        return b.win->box_in_ordine().size() == 2;
    }));
    EXPECT_EQ(b.win->monitor().cards()["IK1ABC"].tag, QStringLiteral("DUPE"));
    q->set(u"band", QStringLiteral("40m"));
    b.amb.app._area.modificati({q});
    EXPECT_EQ(b.win->monitor().cards()["IK1ABC"].tag, QStringLiteral("NEW SLOT"));
    b.amb.app._area.aggiungi({nuovo_qso({{"call", "F4ABC"}, {"band", "20m"}, {"mode", "FT8"}})}, true);
    EXPECT_EQ(b.win->monitor().cards()["F4ABC"].tag, QStringLiteral("DUPE"));
}

TEST(ZokAlertWindow, ChiusuraRegistraIQsoInCoda) {
    BancoAlert b;
    for (const char* call : {"IK1ABC", "F4ABC"}) {
        zok_alert::Evento e;
        e.tipo = zok_alert::Evento::Logged;
        e.qso = nuovo_qso({{"call", call}, {"qso_date", "20240101"}, {"time_on", "1200"}});
        b.win->monitor().metti_evento(e);
    }
    b.win->close();
    EXPECT_EQ(test::chiamate(b.amb.app.qsos_caricati), QStringList({"IK1ABC", "F4ABC"}));
    EXPECT_TRUE(b.amb.app._log_modificato);
}

TEST(ZokAlertWindow, PortaConLettereERiconnetti) {
    QList<qint64> porte;
    test::AmbienteFinestra amb;
    PianificatoreManuale pian;
    imposta_fabbrica_socket_udp([&](const OpzioniSocketUdp& o, QString* e) {
        porte << o.porta;
        OpzioniSocketUdp l = o;
        l.porta = 0;
        return apri_socket_udp_sistema(l, e);
    });
    {
        ZOKAlertWindow w(&amb.app, &amb.app);
        w.entry_porta()->setText(QStringLiteral("abc"));
        w.bottone_riconnetti()->click();
        EXPECT_FALSE(w.monitor().in_ascolto());
        pian.avanza(200);
        EXPECT_TRUE(w.monitor().in_ascolto());
        EXPECT_EQ(porte, QList<qint64>({2237, 2237}));
    }
    imposta_fabbrica_socket_udp({});
}

// --- the listener ----------------------------------------------------------------

namespace {

struct BancoListener {
    test::AmbienteFinestra amb;
    PorteLibere porte;
    PianificatoreManuale pian;
    WSJTXListener* win = nullptr;
    QUdpSocket wsjtx;
    BancoListener() {
        win = new WSJTXListener(&amb.app, &amb.app);
        win->show();
        wsjtx.bind(QHostAddress::LocalHost, 0);
    }
    ~BancoListener() { delete win; }
    void invia(const QByteArray& d) { wsjtx.writeDatagram(d, QHostAddress::LocalHost, win->porta_locale()); }
    void attendi_righe(int n) {
        EXPECT_TRUE(test::attendi([&] {
            pian.avanza(400);
            return win->tabella()->rowCount() >= n;
        }));
    }
};

}  // namespace

TEST(WsjtxListenerWindow, RigheSelezioneEAggiuntaUnaVolta) {
    BancoListener b;
    EXPECT_EQ(b.win->windowTitle(), T("wsx_titolo"));
    EXPECT_EQ(b.win->etichetta_stato()->text(), T("wsx_fermo"));
    b.win->bottone_avvia()->click();
    ASSERT_TRUE(b.win->_running());
    EXPECT_EQ(b.win->etichetta_stato()->text(), T("wsx_ascolto", {{"porta", 2237}}));
    EXPECT_EQ(b.win->bottone_avvia()->text(), T("wsx_ferma"));
    b.amb.app.qsos_caricati = {nuovo_qso({{"call", "A1A"}, {"qso_date", "20240101"}, {"time_on", "1300"}})};
    b.amb.app.qsos_filtrati = b.amb.app.qsos_caricati;
    CampiLogged c;
    b.invia(test::logged_completo(c).bytes());
    c.call = "f4abc";
    c.ms_on = 9 * 3600000 + 30 * 60000;
    b.invia(test::logged_completo(c).bytes());
    b.attendi_righe(2);
    QTableWidget* t = b.win->tabella();
    ASSERT_EQ(t->rowCount(), 2);
    EXPECT_EQ(t->item(0, 2)->text(), QStringLiteral("F4ABC"));  // newest first
    EXPECT_EQ(t->item(0, 1)->text(), QStringLiteral("0930"));
    EXPECT_EQ(t->item(1, 0)->text(), QStringLiteral("20240101"));
    EXPECT_EQ(t->item(1, 3)->text(), QStringLiteral("20m"));
    EXPECT_EQ(b.amb.app.qsos_caricati.size(), 1);  // auto-add off
    test::salva_png(b.win, "wsjtx_listener.png");

    b.amb.prompt.domande.clear();
    b.win->bottone_aggiungi()->click();
    ASSERT_EQ(b.amb.prompt.domande.size(), 1);
    EXPECT_EQ(b.amb.prompt.domande[0].titolo, T("wsx_no_sel"));

    t->selectAll();
    b.win->bottone_aggiungi()->click();
    EXPECT_EQ(b.amb.prompt.ultima("info")->testo, T("wsx_n_aggiunti", {{"n", 2}}));
    EXPECT_EQ(test::chiamate(b.amb.app.qsos_caricati), QStringList({"F4ABC", "IK1ABC", "A1A"}));
    EXPECT_TRUE(b.amb.app._log_modificato);
    EXPECT_FALSE(b.amb.app.qsos_caricati[0]->contiene(u"time_off"));
    // Again: each row reaches the log once.
    b.win->bottone_aggiungi()->click();
    EXPECT_EQ(b.amb.prompt.ultima("info")->testo, T("wsx_n_aggiunti", {{"n", 0}}));
    EXPECT_EQ(b.amb.app.qsos_caricati.size(), 3);

    // Auto-add: a new row goes in at once, and never twice.
    b.win->check_auto()->setChecked(true);
    c.call = "dl1xyz";
    b.invia(test::logged_completo(c).bytes());
    b.attendi_righe(3);
    EXPECT_EQ(b.amb.app.qsos_caricati.size(), 4);
    t->selectRow(0);
    b.win->bottone_aggiungi()->click();
    EXPECT_EQ(b.amb.app.qsos_caricati.size(), 4);

    b.win->bottone_avvia()->click();
    EXPECT_FALSE(b.win->_running());
    EXPECT_EQ(b.win->etichetta_stato()->text(), T("wsx_fermo"));
}

// A QSO the log already holds (the monitor logged it first): not added again,
// not counted as added, and the row counts as logged.
TEST(WsjtxListenerWindow, QsoGiaNelLogNonContato) {
    BancoListener b;
    const QByteArray d = test::logged_completo({}).bytes();
    b.amb.app.qsos_caricati = {wsjtx::copia_per_log(*wsjtx::decodifica_listener(d))};
    b.win->bottone_avvia()->click();
    b.invia(d);
    b.attendi_righe(1);
    b.win->tabella()->selectAll();
    b.win->bottone_aggiungi()->click();
    EXPECT_EQ(b.amb.prompt.ultima("info")->testo, T("wsx_n_aggiunti", {{"n", 0}}));
    EXPECT_EQ(b.amb.app.qsos_caricati.size(), 1);
    EXPECT_TRUE(b.win->_qso_ricevuti()[0].nel_log);
}

TEST(WsjtxListenerWindow, PortaNonValidaEPortaImpossibile) {
    BancoListener b;
    b.win->entry_porta()->setText(QString());
    b.win->bottone_avvia()->click();
    EXPECT_FALSE(b.win->_running());
    ASSERT_TRUE(b.amb.prompt.ultima("avviso"));
    EXPECT_EQ(b.amb.prompt.ultima("avviso")->titolo, T("wsx_porta_invalida"));
    b.win->entry_porta()->setText(QStringLiteral("70000"));
    b.win->bottone_avvia()->click();
    EXPECT_FALSE(b.win->_running());
    ASSERT_TRUE(b.amb.prompt.ultima("errore"));
    EXPECT_TRUE(b.amb.prompt.ultima("errore")->testo.startsWith(T("wsx_porta_apri_err", {{"porta", 70000}, {"ex", ""}})));
    EXPECT_EQ(b.win->etichetta_stato()->text(), T("wsx_fermo"));
}

namespace {
class SocketGuasto : public SocketUdp {
public:
    Esito ricevi(DatagrammaUdp&, QString* e) override {
        if (e) *e = QStringLiteral("errore di rete");
        return Esito::Errore;
    }
    bool invia(const QByteArray&, const QHostAddress&, quint16, QString*) override { return false; }
    void chiudi() override {}
    quint16 porta_locale() const override { return 1; }
};
}  // namespace

TEST(WsjtxListenerWindow, ErroreDiRicezioneMostraFermo) {
    test::AmbienteFinestra amb;
    PianificatoreManuale pian;
    imposta_fabbrica_socket_udp([](const OpzioniSocketUdp&, QString*) { return std::make_shared<SocketGuasto>(); });
    {
        WSJTXListener w(&amb.app, &amb.app);
        w.bottone_avvia()->click();
        ASSERT_TRUE(test::attendi([&] { return !w._running(); }));
        pian.avanza(400);
        EXPECT_EQ(w.etichetta_stato()->text(), T("wsx_fermo"));
        EXPECT_EQ(w.bottone_avvia()->text(), T("wsx_avvia"));
    }
    imposta_fabbrica_socket_udp({});
}

// Address 239.255.0.0, port 2237: the listener joins the group and says so.
// Multicast only inside a network namespace of its own, which the test makes
// by running itself there.
TEST(WsjtxListenerWindow, GruppoMulticastInUnNamespace) {
    ZOK_IN_RETE_ISOLATA();
    test::AmbienteFinestra amb;
    PianificatoreManuale pian;
    WSJTXListener w(&amb.app, &amb.app);
    w.entry_indirizzo()->setText(QStringLiteral("239.255.0.0"));
    w.bottone_avvia()->click();
    ASSERT_TRUE(w._running());
    EXPECT_EQ(w.etichetta_stato()->text(), T("wsx_ascolto_mc", {{"addr", "239.255.0.0"}, {"porta", 2237}}));
    QUdpSocket s;
    ASSERT_TRUE(s.bind(QHostAddress::AnyIPv4, 0));
    ASSERT_GT(s.writeDatagram(test::logged_completo({}).bytes(), QHostAddress("239.255.0.0"), 2237), 0);
    EXPECT_TRUE(test::attendi([&] {
        pian.avanza(400);
        return w.tabella()->rowCount() == 1;
    }));
}

TEST(WsjtxListenerWindow, TopRowFitsUncutInBothLanguages) {
    for (const char* lingua : {"IT", "EN"}) {
        SCOPED_TRACE(lingua);
        test::AmbienteFinestra amb;
        imposta_lingua(lingua);
        WSJTXListener w(&amb.app, &amb.app);
        w.show();
        QApplication::processEvents();
        QCheckBox* c = w.check_auto();
        EXPECT_GE(c->width(), c->sizeHint().width()) << c->text().toStdString();
        EXPECT_LE(c->mapTo(&w, QPoint(c->width(), 0)).x(), w.width());
        EXPECT_GE(w.width(), 720);
        EXPECT_EQ(w.height(), 480);
        imposta_lingua("IT");
    }
}

// --- both windows on one port --------------------------------------------------------

namespace {

quint16 porta_libera() {
    QUdpSocket s;
    s.bind(QHostAddress::AnyIPv4, 0);
    return s.localPort();
}

// The monitor opens on 2237; tests move it to their port with Riconnetti.
void monitor_sulla_porta(ZOKAlertWindow& m, PianificatoreManuale& pian, quint16 porta) {
    m.entry_porta()->setText(QString::number(porta));
    m.bottone_riconnetti()->click();
    pian.avanza(200);
    pian.avanza(300);
}

}  // namespace

// On a unicast port the first window hears everything; the second window and
// another program are refused, and each window says why.
TEST(WsjtxDueFinestre, PortaUnicastAUnaSolaFinestra) {
    test::AmbienteFinestra amb;
    PorteLibere porte;  // the monitor's first listening, on 2237, goes to a free port
    PianificatoreManuale pian;
    const quint16 porta = porta_libera();
    QUdpSocket wsjtx;
    wsjtx.bind(QHostAddress::LocalHost, 0);
    {
        // The listener first.
        WSJTXListener l(&amb.app, &amb.app);
        ZOKAlertWindow m(&amb.app, &amb.app);
        l.entry_porta()->setText(QString::number(porta));
        l.bottone_avvia()->click();
        ASSERT_TRUE(l._running());
        monitor_sulla_porta(m, pian, porta);
        EXPECT_FALSE(m.monitor().in_ascolto());
        EXPECT_TRUE(m.etichetta_stato()->text().startsWith(QStringLiteral("● errore: porta %1: ").arg(porta)))
            << m.etichetta_stato()->text().toStdString();
        QUdpSocket terzo;
        EXPECT_FALSE(terzo.bind(QHostAddress::AnyIPv4, porta, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint));
        CampiLogged c;
        for (const char* call : {"ik1abc", "f4abc", "dl1xyz", "g4xyz", "ea1aa"}) {
            c.call = QString::fromLatin1(call);
            wsjtx.writeDatagram(test::logged_completo(c).bytes(), QHostAddress::LocalHost, porta);
        }
        EXPECT_TRUE(test::attendi([&] {
            pian.avanza(400);
            return l.tabella()->rowCount() == 5;
        })) << l.tabella()->rowCount();
        l.bottone_avvia()->click();
    }
    {
        // The monitor first.
        ZOKAlertWindow m(&amb.app, &amb.app);
        monitor_sulla_porta(m, pian, porta);
        ASSERT_TRUE(m.monitor().in_ascolto());
        EXPECT_EQ(m.etichetta_stato()->text(), QStringLiteral("● in ascolto…"));
        WSJTXListener l(&amb.app, &amb.app);
        l.entry_porta()->setText(QString::number(porta));
        l.bottone_avvia()->click();
        EXPECT_FALSE(l._running());
        ASSERT_TRUE(amb.prompt.ultima("errore"));
        EXPECT_TRUE(amb.prompt.ultima("errore")->testo.startsWith(T("wsx_porta_apri_err", {{"porta", porta}, {"ex", ""}})));
        QUdpSocket terzo;
        EXPECT_FALSE(terzo.bind(QHostAddress::AnyIPv4, porta, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint));
        CampiDecode d;
        d.messaggio = QStringLiteral("CQ IK1ABC JN45");
        wsjtx.writeDatagram(test::decode_completo(d).bytes(), QHostAddress::LocalHost, porta);
        EXPECT_TRUE(test::attendi([&] {
            pian.avanza(300);
            return m.box("IK1ABC") != nullptr;
        }));
    }
}

namespace {
// WSJT-X sends a decode and a logged QSO to the group on 2237: the listener
// shows the QSO, the monitor a box, and the other program gets both
// datagrams; the logged QSO has been handled by both windows.
void wsjtx_sul_gruppo(WSJTXListener& l, ZOKAlertWindow& m, QUdpSocket& altro, PianificatoreManuale& pian,
                      const QHostAddress& gruppo) {
    QUdpSocket wsjtx;
    wsjtx.bind(QHostAddress::AnyIPv4, 0);
    wsjtx.setSocketOption(QAbstractSocket::MulticastLoopbackOption, 1);
    CampiDecode d;
    d.messaggio = QStringLiteral("CQ IK1ABC JN45");
    wsjtx.writeDatagram(test::decode_completo(d).bytes(), gruppo, 2237);
    wsjtx.writeDatagram(test::logged_completo({}).bytes(), gruppo, 2237);
    int all_altro = 0;
    EXPECT_TRUE(test::attendi([&] {
        pian.avanza(400);
        while (altro.hasPendingDatagrams()) altro.receiveDatagram(), ++all_altro;
        return l.tabella()->rowCount() == 1 && m.box("IK1ABC") && all_altro == 2 &&
               m.etichetta_stato()->text().contains(QStringLiteral("LOG: IK1ABC"));
    })) << l.tabella()->rowCount() << " " << all_altro << " " << m.etichetta_stato()->text().toStdString();
}
}  // namespace

// On a multicast group: the listener joins it, another program too, and the
// monitor (which joins no group) shares the listener's port and hears the
// group through it. A QSO that both windows hear reaches the log once; when
// the listener stops, the monitor says that multicast no longer reaches it.
TEST(WsjtxDueFinestre, GruppoMulticastConUnAltroProgramma) {
    ZOK_IN_RETE_ISOLATA();
    test::AmbienteFinestra amb;
    PianificatoreManuale pian;
    const QHostAddress gruppo("239.255.0.0");
    WSJTXListener l(&amb.app, &amb.app);
    l.entry_indirizzo()->setText(gruppo.toString());
    l.check_auto()->setChecked(true);
    l.bottone_avvia()->click();
    ASSERT_TRUE(l._running());
    QUdpSocket altro;
    ASSERT_TRUE(altro.bind(QHostAddress::AnyIPv4, 2237, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint));
    ASSERT_TRUE(altro.joinMulticastGroup(gruppo));
    ZOKAlertWindow m(&amb.app, &amb.app);
    ASSERT_TRUE(m.monitor().in_ascolto());
    EXPECT_EQ(m.etichetta_stato()->text(), QStringLiteral("● in ascolto… (multicast 239.255.0.0 dell'ascolto WSJT-X)"));

    wsjtx_sul_gruppo(l, m, altro, pian, gruppo);
    EXPECT_TRUE(m.etichetta_stato()->text().contains(QStringLiteral("A LOG: IK1ABC")));
    // Heard by both, logged once.
    EXPECT_EQ(test::chiamate(amb.app.qsos_caricati), QStringList({"IK1ABC"}));

    l.bottone_avvia()->click();
    pian.avanza(300);
    EXPECT_EQ(m.etichetta_stato()->text(),
              QStringLiteral("● multicast 239.255.0.0 non più ricevuto: l'ascolto WSJT-X si è fermato (Riconnetti)"));
}

// The ZOK Alert opens first and listens at once, on the port alone; the
// listener then asks for the group on that port: the monitor makes room,
// the group is joined, and the monitor listens again beside it. Every window
// hears the group, and a QSO both hear reaches the log once.
TEST(WsjtxDueFinestre, MonitorPrimaPoiGruppoSullaStessaPorta) {
    ZOK_IN_RETE_ISOLATA();
    test::AmbienteFinestra amb;
    PianificatoreManuale pian;
    const QHostAddress gruppo("239.255.0.0");
    ZOKAlertWindow m(&amb.app, &amb.app);
    amb.app._zok_alert_win = &m;
    ASSERT_TRUE(m.monitor().in_ascolto());
    ASSERT_FALSE(m.monitor().gruppo_ascoltato());
    WSJTXListener l(&amb.app, &amb.app);
    l.entry_indirizzo()->setText(gruppo.toString());
    l.check_auto()->setChecked(true);
    l.bottone_avvia()->click();
    ASSERT_TRUE(l._running());
    EXPECT_FALSE(amb.prompt.ultima("errore"));
    ASSERT_TRUE(m.monitor().in_ascolto());
    EXPECT_EQ(m.monitor().gruppo_ascoltato(), gruppo);
    pian.avanza(300);
    EXPECT_EQ(m.etichetta_stato()->text(), QStringLiteral("● in ascolto… (multicast 239.255.0.0 dell'ascolto WSJT-X)"));
    QUdpSocket altro;
    ASSERT_TRUE(altro.bind(QHostAddress::AnyIPv4, 2237, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint));
    ASSERT_TRUE(altro.joinMulticastGroup(gruppo));

    wsjtx_sul_gruppo(l, m, altro, pian, gruppo);
    EXPECT_EQ(test::chiamate(amb.app.qsos_caricati), QStringList({"IK1ABC"}));

    // A unicast listener on the monitor's port is still refused, and the monitor keeps listening.
    l.bottone_avvia()->click();
    altro.close();
    m._riconnetti();
    pian.avanza(200);
    ASSERT_TRUE(m.monitor().in_ascolto());
    ASSERT_FALSE(m.monitor().gruppo_ascoltato());
    l.entry_indirizzo()->clear();
    l.bottone_avvia()->click();
    EXPECT_FALSE(l._running());
    ASSERT_TRUE(amb.prompt.ultima("errore"));
    EXPECT_TRUE(m.monitor().in_ascolto());
}

namespace {
// A socket that opens on any port and group and hears nothing.
class SocketMuto : public SocketUdp {
public:
    Esito ricevi(DatagrammaUdp&, QString*) override {
        QThread::msleep(20);
        return chiuso ? Esito::Chiuso : Esito::TempoScaduto;
    }
    bool invia(const QByteArray&, const QHostAddress&, quint16, QString*) override { return true; }
    void chiudi() override { chiuso = true; }
    quint16 porta_locale() const override { return 2237; }
    std::atomic<bool> chiuso{false};
};
}  // namespace

// At its opening width the listener's status is cut in the middle: the port
// stays in view, the whole text is its tooltip.
TEST(WsjtxListenerWindow, StatoTagliatoConLaPortaInVista) {
    imposta_fabbrica_socket_udp([](const OpzioniSocketUdp&, QString*) { return std::make_shared<SocketMuto>(); });
    for (const char* lingua : {"IT", "EN"}) {
        for (const char* indirizzo : {"", "239.255.0.0"}) {
            SCOPED_TRACE(std::string(lingua) + " " + indirizzo);
            test::AmbienteFinestra amb;
            imposta_lingua(lingua);
            WSJTXListener w(&amb.app, &amb.app);
            w.show();
            w.entry_indirizzo()->setText(QString::fromLatin1(indirizzo));
            w.bottone_avvia()->click();
            QApplication::processEvents();
            auto* stato = qobject_cast<EtichettaElisa*>(w.etichetta_stato());
            ASSERT_TRUE(stato);
            EXPECT_TRUE(stato->testo_visibile().endsWith(QStringLiteral(":2237"))) << stato->testo_visibile().toStdString();
            EXPECT_TRUE(stato->testo_visibile().startsWith(QStringLiteral("● "))) << stato->testo_visibile().toStdString();
            EXPECT_LE(stato->mapTo(&w, QPoint(stato->width(), 0)).x(), w.check_auto()->mapTo(&w, QPoint(0, 0)).x());
            if (stato->elisa()) {
                QHelpEvent e(QEvent::ToolTip, QPoint(5, 5), stato->mapToGlobal(QPoint(5, 5)));
                QApplication::sendEvent(stato, &e);
                EXPECT_EQ(QToolTip::text(), stato->text());
                QToolTip::hideText();
            }
            w.bottone_avvia()->click();
            imposta_lingua("IT");
        }
    }
    imposta_fabbrica_socket_udp({});
}
