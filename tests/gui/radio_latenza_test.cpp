// The program never freezes on the rig: the rig bar, the live display and
// the Add QSO window open together on SDR Console's CAT port, with a peer
// that never answers (a socat pair), one that answers, one that floods the
// line, and with the rig source switched and the program closed while a
// reading is under way. The event loop is measured all along.
#include "config.h"
#include "gui/add_qso_window.h"
#include "gui/dialogs/radio_display.h"
#include "gui/main_window.h"
#include "radio/servizio_rig.h"

#include "ambiente_finestra.h"
#include "attendi.h"
#include "attendi_rig.h"
#include "cat_peer.h"
#include "coppia_socat.h"
#include "sonda_latenza.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

using namespace zok;
using test::BUCO_MASSIMO_MS;
using test::SondaLatenza;

namespace {

// Runs the event loop for `ms`, as the program does.
void gira(int ms) {
    QElapsedTimer t;
    t.start();
    test::attendi([&] { return t.elapsed() >= ms; }, ms + 2000);
}

// The three rig windows open on SDR Console at `porta`.
struct Finestre {
    test::CartellaTemp tmp;
    test::PrompterFinto prompt;
    std::unique_ptr<BrannocApp> app = std::make_unique<BrannocApp>(OpzioniAvvio{false});
    AddQsoWindow* aq = nullptr;
    RadioDisplayWindow* display = nullptr;

    explicit Finestre(const QString& porta, bool con_display = true) {
        imposta_lingua(QStringLiteral("IT"));
        app->profili_path = tmp.path() + QStringLiteral("/profili.json");
        app->_imposta_backend_radio(QStringLiteral("sdrconsole"), porta);
        if (con_display) {
            app->apri_display_radio();
            display = qobject_cast<RadioDisplayWindow*>(app->_display_radio_win.data());
        }
        app->apri_aggiungi_qso();
        aq = app->_aggiungi_qso_dlg;
        gira(100);  // the windows' first painting is not what is measured
    }
    ServizioRig& servizio() { return ServizioRig::di(*app); }
};

// Types into the Add QSO window's call entry, one key every 40 ms, through
// the event loop: the window takes input while the rig is asked.
struct Battitore {
    QTimer timer;
    explicit Battitore(QLineEdit* e) {
        QObject::connect(&timer, &QTimer::timeout, e, [e] {
            QCoreApplication::postEvent(e, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
            QCoreApplication::postEvent(e, new QKeyEvent(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
        });
        timer.start(40);
    }
};

void copione(test::PeerCat& peer, int ritardo_ms = 0) {
    peer.rispondi("FA;", test::PeerCat::Risposta{{ritardo_ms, "FA00014074000;"}});
    peer.rispondi("FB;", test::PeerCat::Risposta{{ritardo_ms, "FB00014074500;"}});
    peer.rispondi("MD;", test::PeerCat::Risposta{{ritardo_ms, "MD2;"}});
}

}  // namespace

TEST(RigSenzaBlocchi, RadioMutaConTutteLeFinestreAperte) {
    if (!test::CoppiaSocat::presente()) GTEST_SKIP() << "socat is not installed";
    test::CartellaTemp cartella;
    test::CoppiaSocat socat(cartella.path());
    ASSERT_TRUE(socat.avvia());
    Finestre f(socat.app);  // nothing ever answers on the other end
    ASSERT_TRUE(f.display && f.aq);
    f.aq->_aq_call->setFocus();
    SondaLatenza sonda;
    Battitore battitore(f.aq->_aq_call);
    gira(4500);
    EXPECT_LE(sonda.peggiore_ms(), BUCO_MASSIMO_MS);
    EXPECT_GT(sonda.battiti(), 200);
    EXPECT_GE(f.aq->_aq_call->text().size(), 50);  // typed all along
    // The texts of a source that is there but silent.
    EXPECT_EQ(f.app->sb_radio_freq->text(), QStringLiteral("—.—————"));
    EXPECT_TRUE(f.app->sb_radio_freq->styleSheet().contains(QStringLiteral("#4ADE80")));
    EXPECT_TRUE(f.app->_radiobar_ultimo.isEmpty());
    EXPECT_EQ(f.display->lbl_stato->text(), T("rdisp_no_radio"));
    EXPECT_EQ(f.aq->rc_cat->text(), QStringLiteral("● CAT: ONLINE • nessuna frequenza"));
    // One silent reading at a time, shared by the three windows.
    EXPECT_LE(f.servizio().letture_fatte(), 2u);
}

TEST(RigSenzaBlocchi, UnaLetturaAlSecondoPerTutteEUnaRadioCheRisponde) {
    test::PeerCat peer;
    ASSERT_TRUE(peer.valido());
    copione(peer);
    Finestre f(peer.percorso());
    SondaLatenza sonda;
    gira(3500);
    EXPECT_LE(sonda.peggiore_ms(), BUCO_MASSIMO_MS);
    EXPECT_EQ(f.app->sb_radio_freq->text(), QStringLiteral("14.07400"));
    EXPECT_EQ(f.app->sb_radio_vfob->text(), QStringLiteral("14.07450"));
    EXPECT_EQ(f.display->lbl_freq_a->text(), QStringLiteral("14.07400"));
    EXPECT_EQ(f.display->lbl_stato->text(), T("rdisp_connesso"));
    EXPECT_EQ(f.aq->rc_freq->text(), QStringLiteral("14.074"));
    EXPECT_EQ(f.aq->_aq_freq->text(), QStringLiteral("14.074"));  // Live mode follows the rig
    EXPECT_EQ(f.aq->rc_cat->text(), QStringLiteral("● CAT: ONLINE  •  SIMPLEX"));
    // Three windows polling every second for 3.5 s: about one reading a second.
    EXPECT_GE(f.servizio().letture_fatte(), 2u);
    EXPECT_LE(f.servizio().letture_fatte(), 5u);
}

TEST(RigSenzaBlocchi, UnPeerCheAllagaLaLinea) {
    test::PeerCat peer;
    ASSERT_TRUE(peer.valido());
    copione(peer);
    peer.allaga("FA00007000000;MD3;FB;xx??;;");
    {
        Finestre f(peer.percorso());
        SondaLatenza sonda;
        Battitore battitore(f.aq->_aq_call);
        gira(3000);
        EXPECT_LE(sonda.peggiore_ms(), BUCO_MASSIMO_MS);
        EXPECT_GE(f.aq->_aq_call->text().size(), 30);
        EXPECT_GE(f.servizio().letture_fatte(), 2u);
    }
}

TEST(RigSenzaBlocchi, CambioDiSorgenteDuranteUnaLettura) {
    test::PeerCat peer;
    ASSERT_TRUE(peer.valido());
    copione(peer, 700);  // each reply late: a reading takes about 2 s
    {
        Finestre f(peer.percorso(), false);
        ASSERT_TRUE(test::attendi([&] { return !peer.ricevuti().isEmpty(); }));  // the card's first reading is under way
        gira(1600);                            // the bar's too
        ASSERT_EQ(f.app->sb_radio_freq->text(), QStringLiteral("—.—————"));
        ASSERT_TRUE(test::fili_rig_diventano(1)) << test::fili_rig();
        SondaLatenza sonda;
        f.app->_imposta_backend_radio(QStringLiteral("omnirig"));  // not available here
        gira(3500);  // past the moment the old reading comes back
        EXPECT_LE(sonda.peggiore_ms(), BUCO_MASSIMO_MS);
        // The reading of the source left behind is never shown.
        EXPECT_EQ(f.app->sb_radio_freq->text(), QStringLiteral("—.—————"));
        EXPECT_TRUE(f.app->sb_radio_freq->styleSheet().contains(QStringLiteral("#64748B")));
        EXPECT_TRUE(f.app->_radiobar_ultimo.isEmpty());
        EXPECT_NE(f.aq->rc_freq->text(), QStringLiteral("14.074"));
        EXPECT_EQ(f.aq->rc_cat->text(), QStringLiteral("○ CAT: OFFLINE • valori QSO"));
        // The source left behind has its worker no more.
        EXPECT_TRUE(test::attendi(
            [&] {
                QCoreApplication::sendPostedEvents();
                return f.servizio().operai_vivi() == 0;
            },
            5000));
    }
    EXPECT_TRUE(test::nessun_filo_rig()) << test::fili_rig();
}

TEST(RigSenzaBlocchi, ChiusuraDuranteUnaLettura) {
    if (!test::CoppiaSocat::presente()) GTEST_SKIP() << "socat is not installed";
    test::CartellaTemp cartella;
    test::CoppiaSocat socat(cartella.path());
    ASSERT_TRUE(socat.avvia());
    auto f = std::make_unique<Finestre>(socat.app);
    gira(1700);  // bar, display and card all wait on the silent port
    ASSERT_FALSE(f->servizio().inattivo());
    ASSERT_TRUE(test::fili_rig_diventano(1)) << test::fili_rig();  // SDR Console's worker
    ASSERT_TRUE(f->app->close());
    QElapsedTimer t;
    t.start();
    f->app.reset();  // the windows go; the worker gives up its exchange
    EXPECT_LT(t.elapsed(), 1000);
    f.reset();
    gira(200);  // nothing arrives late
    EXPECT_TRUE(test::nessun_filo_rig()) << test::fili_rig();
}
