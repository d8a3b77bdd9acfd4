#include "config.h"
#include "gui/dialogs/sat_map.h"
#include "gui/dialogs/satellite_dialog.h"
#include "gui/theme_manager.h"
#include "platform/clock.h"
#include "gui/ambiente_finestra.h"
#include "support/attendi.h"
#include "support/fake_prompter.h"
#include "support/http_server.h"
#include "support/sonda_latenza.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>
#include <QTreeWidget>
#include <atomic>
#include <stdexcept>

using namespace zok;
using namespace zok::test;

namespace {

const QString TRATTINO = QStringLiteral("\u2014");

QByteArray tle_prova() { return CartellaTemp::leggi(QStringLiteral(ZOK_TEST_DATA "/tle_amateur_prova.txt")); }

// A dashboard on a temporary home, a scripted prompter, the manual scheduler,
// a clock near the element sets' epoch and a loopback element server.
struct Banco {
    CartellaTemp tmp;
    PrompterFinto prompt;
    PianificatoreManuale sched;
    OrologioFisso ora{QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC)};
    bool stallo = false;
    std::atomic<int> ritardo_ms{0};  // a slow host answers after this
    QByteArray corpo = tle_prova();
    ServerHttpLoopback srv{[this](const ServerHttpLoopback::Richiesta&) {
        if (ritardo_ms > 0) QThread::msleep(ritardo_ms);
        ServerHttpLoopback::Risposta r{200, "OK", {}, corpo};
        r.blocca = stallo;
        return r;
    }};
    QString locator = QStringLiteral("jn61fw");
    QStringList loggati;
    Banco() { imposta_orologio(&ora); }
    ~Banco() {
        attendi([] { return SatellitiDialog::caricamenti_in_corso() == 0; }, 10000);
        QCoreApplication::processEvents();
        imposta_orologio(nullptr);
    }

    OpzioniCruscotto opzioni() const {
        OpzioniCruscotto o;
        o.cache_dir = tmp.path("home/.adif_zok_tle");
        SorgentiTle s;
        s.schema = QStringLiteral("http");
        s.host = srv.base().mid(srv.base().indexOf(QStringLiteral("://")) + 3);
        s.host_alt = s.host;
        o.sorgenti = s;
        o.timeout_s = 1;
        return o;
    }
    ContestoSatelliti contesto(bool con_log = true) {
        ContestoSatelliti c;
        const QString loc = locator;
        c.profilo_attivo = [loc] { return nlohmann::ordered_json{{"locator", loc.toStdString()}}; };
        c.dettagli = [] { return QString(); };
        if (con_log) c.logga_qso_da_satellite = [this](const QString& n) { loggati << n; };
        return c;
    }
    // Builds, shows, and lets the first load end.
    SatellitiDialog* apri(bool con_log = true) {
        auto* d = new SatellitiDialog(nullptr, contesto(con_log), opzioni());
        d->show();
        sched.avanza(RITARDO_PRIMO_CARICAMENTO_MS);
        EXPECT_TRUE(attendi([&] { return !d->modello().stato.isEmpty(); }));
        QCoreApplication::processEvents();
        return d;
    }
};

template <typename W>
W* figlio(QObject* o, const char* nome) {
    return o->findChild<W*>(QString::fromLatin1(nome));
}

}  // namespace

TEST(SatellitiDialog, CaricaDalServerEMostraIPassaggi) {
    Banco b;
    auto* d = new SatellitiDialog(nullptr, b.contesto(), b.opzioni());
    d->show();
    EXPECT_EQ(d->size(), QSize(1380, 760));
    EXPECT_EQ(d->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Satelliti \u2014 cruscotto"));
    EXPECT_EQ(figlio<QLineEdit>(d, "var_loc")->text(), QStringLiteral("JN61FW"));
    EXPECT_EQ(figlio<QComboBox>(d, "menu_sat")->currentText(), TRATTINO);
    EXPECT_EQ(figlio<QLabel>(d, "live")->text(), QStringLiteral("Posizione live: \u2014"));
    EXPECT_EQ(figlio<QLabel>(d, "punt_main")->text(), TRATTINO);
    EXPECT_EQ(figlio<QTreeWidget>(d, "tabella")->topLevelItemCount(), 0);
    EXPECT_EQ(d->mappa()->sizeHint(), QSize(700, 500));
    EXPECT_EQ(b.srv.numero_richieste(), 0);  // the load waits 200 ms
    b.sched.avanza(199);
    EXPECT_EQ(SatellitiDialog::caricamenti_in_corso(), 0);
    b.sched.avanza(1);
    EXPECT_EQ(figlio<QLabel>(d, "stato")->text(), QStringLiteral("Carico TLE\u2026"));
    ASSERT_TRUE(attendi([&] { return d->modello().sats.size() == 2; }));

    auto* tab = figlio<QTreeWidget>(d, "tabella");
    EXPECT_EQ(figlio<QComboBox>(d, "menu_sat")->currentText(), QStringLiteral("ISS (ZARYA)"));
    ASSERT_GT(tab->topLevelItemCount(), 0);
    EXPECT_EQ(tab->topLevelItemCount(), d->modello().passaggi.size());
    const RigaPassaggio r0 = riga_passaggio(d->modello().passaggi.front());
    EXPECT_EQ(tab->topLevelItem(0)->text(0), r0.inizio);
    EXPECT_EQ(tab->topLevelItem(0)->text(3), r0.antenna);
    for (int i = 0; i < tab->topLevelItemCount(); ++i) {
        const QString tag = tab->topLevelItem(i)->data(0, Qt::UserRole).toString();
        EXPECT_EQ(tag, tag_elevazione(d->modello().passaggi[i].el_max));
        if (tag == QStringLiteral("top")) EXPECT_EQ(tab->topLevelItem(i)->background(0).color(), QColor("#1e3a1e"));
    }
    const QString stato = figlio<QLabel>(d, "stato")->text();
    EXPECT_TRUE(stato.startsWith(QStringLiteral("ISS (ZARYA): %1 passaggi \u00b7 2 sat in memoria \u00b7 ")
                                     .arg(tab->topLevelItemCount())))
        << stato.toStdString();
    EXPECT_TRUE(stato.contains(QStringLiteral("TLE di "))) << stato.toStdString();
    // The live loop ran at once: dot, label, caption, live box.
    ASSERT_TRUE(d->mappa()->satellite());
    EXPECT_EQ(d->mappa()->etichetta(), QStringLiteral("ISS (ZARYA)"));
    EXPECT_EQ(figlio<QLabel>(d, "didascalia")->text(), QStringLiteral("ISS (ZARYA) \u2014 posizione in tempo reale"));
    EXPECT_TRUE(figlio<QLabel>(d, "live")->text().startsWith(QStringLiteral("Posizione live (")));
    EXPECT_FALSE(d->mappa()->pezzi().xs.isEmpty());
    salva_png(d, "satelliti_caricato.png");
    d->_chiudi();
}

TEST(SatellitiDialog, SenzaLocatoreNienteCalcolo) {
    Banco b;
    b.locator.clear();
    auto* d = b.apri();
    EXPECT_EQ(figlio<QLineEdit>(d, "var_loc")->text(), QString());
    EXPECT_EQ(figlio<QLabel>(d, "stato")->text(), QStringLiteral("Inserisci un locatore valido (es. JJ22CC)"));
    EXPECT_EQ(figlio<QTreeWidget>(d, "tabella")->topLevelItemCount(), 0);
    EXPECT_FALSE(d->live_on());
    // The entry is read at the next computation.
    figlio<QLineEdit>(d, "var_loc")->setText(QStringLiteral("JJ00"));
    d->_cambia_sat(QStringLiteral("SO-50"));
    EXPECT_TRUE(d->live_on());
    EXPECT_TRUE(figlio<QLabel>(d, "stato")->text().startsWith(QStringLiteral("SO-50: ")));
    d->_chiudi();
}

TEST(SatellitiDialog, UnSoloTimerLiveDopoCinqueCambi) {
    Banco b;
    auto* d = b.apri();
    const int base = d->mappa()->disegni_base();
    for (const char* n : {"SO-50", "ISS (ZARYA)", "SO-50", "ISS (ZARYA)", "SO-50"}) d->_cambia_sat(QString::fromLatin1(n));
    EXPECT_EQ(d->mappa()->disegni_base(), base + 5);  // once per computation
    EXPECT_EQ(b.sched.in_attesa(), 1);
    EXPECT_EQ(b.sched.scadenza(d->live_job()), b.sched.adesso() + INTERVALLO_LIVE_MS);
    // Each tick moves the items and re-arms once; the fixed layer stays.
    for (int i = 1; i <= 3; ++i) {
        b.ora.avanza_ms(INTERVALLO_LIVE_MS);
        b.sched.avanza(INTERVALLO_LIVE_MS);
        EXPECT_EQ(b.sched.in_attesa(), 1);
        const QString atteso = b.ora.adesso_utc().toLocalTime().toString(QStringLiteral("HH:mm:ss"));
        EXPECT_TRUE(figlio<QLabel>(d, "live")->text().startsWith(QStringLiteral("Posizione live (") + atteso));
    }
    EXPECT_EQ(d->mappa()->disegni_base(), base + 5);
    EXPECT_EQ(d->mappa()->etichetta(), QStringLiteral("SO-50"));
    d->_chiudi();
    EXPECT_EQ(b.sched.in_attesa(), 0);
    QCoreApplication::processEvents();
}

TEST(SatellitiDialog, UnSatelliteSenzaPosizioneNonTieneIlPuntamentoDelPrecedente) {
    Banco b;
    // The ISS's elements of 2000: decayed long before the clock's 2025.
    b.corpo += "DECADUTO\n"
               "1 25544U 98067A   00001.50000000  .00016717  00000-0  30171-3 0  9993\n"
               "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.49815368432198\n";
    auto* d = b.apri();
    ASSERT_EQ(d->modello().sats.size(), 3);
    d->modello().selezionati << QStringLiteral("DECADUTO");
    d->_aggiorna_menu();
    d->_cambia_sat(QStringLiteral("ISS (ZARYA)"));
    auto* live = figlio<QLabel>(d, "live");
    auto* principale = figlio<QLabel>(d, "punt_main");
    auto* sotto = figlio<QLabel>(d, "punt_sub");
    auto* didascalia = figlio<QLabel>(d, "didascalia");
    ASSERT_TRUE(live->text().startsWith(QStringLiteral("Posizione live (")));
    ASSERT_NE(principale->text(), TRATTINO);
    ASSERT_TRUE(d->mappa()->satellite());
    const QString box_iss = figlio<QFrame>(d, "puntamento")->styleSheet();

    for (const bool dal_selettore : {true, false}) {
        SCOPED_TRACE(dal_selettore ? "chosen in the selector" : "made current by a load");
        if (dal_selettore) {
            auto* menu = figlio<QComboBox>(d, "menu_sat");
            menu->setCurrentText(QStringLiteral("DECADUTO"));
            Q_EMIT menu->activated(menu->currentIndex());
        } else {
            // Only DECADUTO followed: the next load makes it current.
            d->modello().selezionati = {QStringLiteral("DECADUTO")};
            const int richieste = b.srv.numero_richieste();
            d->_aggiorna_tle();
            ASSERT_TRUE(attendi([&] { return b.srv.numero_richieste() > richieste &&
                                             SatellitiDialog::caricamenti_in_corso() == 0; }));
            QCoreApplication::processEvents();
        }
        ASSERT_EQ(d->modello().nome_attivo().toStdString(), "DECADUTO");
        EXPECT_TRUE(figlio<QLabel>(d, "stato")->text().startsWith(QStringLiteral("DECADUTO: 0 passaggi")));
        EXPECT_EQ(live->text(), QStringLiteral("Posizione live: \u2014"));
        EXPECT_EQ(principale->text(), TRATTINO);
        EXPECT_EQ(sotto->text(), QString());
        EXPECT_NE(figlio<QFrame>(d, "puntamento")->styleSheet(), box_iss);
        EXPECT_EQ(didascalia->text(), QStringLiteral("Seleziona un satellite per vederne la posizione"));
        EXPECT_FALSE(d->mappa()->satellite());
        EXPECT_TRUE(d->mappa()->pezzi().xs.isEmpty());
        // The next ticks keep it so.
        b.ora.avanza_ms(INTERVALLO_LIVE_MS);
        b.sched.avanza(INTERVALLO_LIVE_MS);
        EXPECT_EQ(principale->text(), TRATTINO);
        salva_png(d, "satelliti_senza_posizione.png");
        d->_cambia_sat(QStringLiteral("ISS (ZARYA)"));
        EXPECT_TRUE(live->text().startsWith(QStringLiteral("Posizione live (")));
        EXPECT_NE(principale->text(), TRATTINO);
    }
    d->_chiudi();
}

TEST(SatellitiDialog, ChiusoDuranteUnCaricamentoLentoNonSuccedeNulla) {
    Banco b;
    b.stallo = true;
    QPointer<SatellitiDialog> d = new SatellitiDialog(nullptr, b.contesto(), b.opzioni());
    d->show();
    b.sched.avanza(RITARDO_PRIMO_CARICAMENTO_MS);
    ASSERT_TRUE(attendi([&] { return b.srv.numero_richieste() > 0; }));
    EXPECT_EQ(SatellitiDialog::caricamenti_in_corso(), 1);
    d->_chiudi();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(d.isNull());
    // The stalled request times out and the result arrives for a window that is gone.
    ASSERT_TRUE(attendi([] { return SatellitiDialog::caricamenti_in_corso() == 0; }, 10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(b.sched.in_attesa(), 0);
    EXPECT_TRUE(b.prompt.domande.isEmpty());
}

TEST(SatellitiDialog, UnCaricamentoAllaVoltaConLeRichiesteRicordate) {
    Banco b;
    auto* d = b.apri();
    const int prima = b.srv.numero_richieste();
    b.stallo = true;
    d->_aggiorna_tle();
    EXPECT_EQ(figlio<QLabel>(d, "stato")->text(), QStringLiteral("Scarico TLE\u2026"));
    ASSERT_TRUE(attendi([&] { return b.srv.numero_richieste() > prima; }));
    d->_aggiorna_tle();
    d->_carica_e_calcola(false);
    EXPECT_EQ(SatellitiDialog::caricamenti_in_corso(), 1);
    const int durante = b.srv.numero_richieste();
    b.stallo = false;
    // The stalled one ends (both sources time out), then one more forced load runs.
    ASSERT_TRUE(attendi([&] { return b.srv.numero_richieste() > durante + 1 && SatellitiDialog::caricamenti_in_corso() == 0; },
                        10000));
    QCoreApplication::processEvents();
    ASSERT_TRUE(attendi([&] { return SatellitiDialog::caricamenti_in_corso() == 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(d->modello().sats.size(), 2);
    EXPECT_FALSE(figlio<QLabel>(d, "stato")->text().contains(QStringLiteral("TLE\u2026")));
    d->_chiudi();
}

TEST(SatellitiDialog, ErroreDelWorker) {
    Banco b;
    b.tmp.scrivi("file", "x");
    OpzioniCruscotto o = b.opzioni();
    o.cache_dir = b.tmp.path("file/cache");
    auto* d = new SatellitiDialog(nullptr, b.contesto(), o);
    d->show();
    b.sched.avanza(RITARDO_PRIMO_CARICAMENTO_MS);
    ASSERT_TRUE(attendi([&] { return figlio<QLabel>(d, "stato")->text().startsWith(QStringLiteral("Errore caricamento TLE: ")); }));
    EXPECT_EQ(figlio<QComboBox>(d, "menu_sat")->currentText(), TRATTINO);
    d->_chiudi();
}

TEST(SatellitiDialog, LoggaQso) {
    Banco b;
    {
        // Nothing loaded: no satellite.
        b.corpo = "nothing here";
        auto* d = b.apri();
        d->_logga_qso();
        ASSERT_EQ(b.prompt.domande.size(), 1);
        EXPECT_EQ(b.prompt.domande[0].tipo, QStringLiteral("info"));
        EXPECT_EQ(b.prompt.domande[0].titolo, QStringLiteral("Satellite"));
        EXPECT_EQ(b.prompt.domande[0].testo, QStringLiteral("Seleziona prima un satellite."));
        d->_chiudi();
    }
    b.corpo = tle_prova();
    b.prompt.domande.clear();
    {
        // A context without logging.
        auto* d = b.apri(false);
        d->_logga_qso();
        ASSERT_EQ(b.prompt.domande.size(), 1);
        EXPECT_EQ(b.prompt.domande[0].tipo, QStringLiteral("avviso"));
        EXPECT_EQ(b.prompt.domande[0].titolo, QStringLiteral("Logging non disponibile"));
        EXPECT_EQ(d->windowModality(), Qt::ApplicationModal);
        d->_chiudi();
    }
    b.prompt.domande.clear();
    {
        // The grab is released before the call; the window stays shown.
        ContestoSatelliti c = b.contesto();
        Qt::WindowModality durante = Qt::ApplicationModal;
        QPointer<SatellitiDialog> d;
        c.logga_qso_da_satellite = [&](const QString& n) {
            durante = d->windowModality();
            b.loggati << n;
        };
        d = new SatellitiDialog(nullptr, c, b.opzioni());
        d->show();
        b.sched.avanza(RITARDO_PRIMO_CARICAMENTO_MS);
        ASSERT_TRUE(attendi([&] { return d->modello().sats.size() == 2; }));
        d->_logga_qso();
        EXPECT_EQ(durante, Qt::NonModal);
        EXPECT_EQ(b.loggati, QStringList{QStringLiteral("ISS (ZARYA)")});
        EXPECT_TRUE(d->isVisible());
        EXPECT_TRUE(b.prompt.domande.isEmpty());
        d->_chiudi();
    }
    {
        // A call that raises.
        ContestoSatelliti c = b.contesto();
        c.logga_qso_da_satellite = [](const QString&) { throw std::runtime_error("Aggiungi QSO non si apre"); };
        auto* d = new SatellitiDialog(nullptr, c, b.opzioni());
        d->show();
        b.sched.avanza(RITARDO_PRIMO_CARICAMENTO_MS);
        ASSERT_TRUE(attendi([&] { return d->modello().sats.size() == 2; }));
        d->_logga_qso();
        ASSERT_EQ(b.prompt.domande.size(), 1);
        EXPECT_EQ(b.prompt.domande[0].tipo, QStringLiteral("errore"));
        EXPECT_EQ(b.prompt.domande[0].titolo, QStringLiteral("Errore"));
        EXPECT_EQ(b.prompt.domande[0].testo, QStringLiteral("Apertura Aggiungi QSO fallita:\nAggiungi QSO non si apre"));
        d->_chiudi();
    }
}

TEST(SatellitiDialog, IlContestoDellaFinestraPrincipaleOffreIlLogging) {
    AmbienteFinestra amb;
    const ContestoSatelliti c = contesto_da_app(&amb.app);
    EXPECT_TRUE(c.logga_qso_da_satellite);  // the main window's satellite prefill
    EXPECT_TRUE(c.profilo_attivo);
    EXPECT_FALSE(c.profilo_attivo());  // no active profile
}

TEST(SatellitiDialog, DialogoDiScelta) {
    Banco b;
    auto* d = b.apri();
    d->_apri_selezione();
    QDialog* s = d->dlg_selezione;
    ASSERT_TRUE(s);
    EXPECT_EQ(s->windowTitle(), QStringLiteral("Scegli i satelliti"));
    const QList<QCheckBox*> caselle = s->findChildren<QCheckBox*>();
    ASSERT_EQ(caselle.size(), 2);
    EXPECT_EQ(caselle[0]->text(), QStringLiteral("ISS (ZARYA)"));
    figlio<QPushButton>(s, "btn_nessuno")->click();
    for (QCheckBox* cb : caselle) EXPECT_FALSE(cb->isChecked());
    figlio<QPushButton>(s, "btn_tutti")->click();
    for (QCheckBox* cb : caselle) EXPECT_TRUE(cb->isChecked());
    caselle[0]->setChecked(false);
    salva_png(s, "satelliti_scelta.png");
    figlio<QPushButton>(s, "btn_ok")->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(CartellaTemp::leggi(b.tmp.path("home/.adif_zok_tle/satelliti_scelti.txt")), QByteArray("SO-50"));
    EXPECT_EQ(figlio<QComboBox>(d, "menu_sat")->count(), 1);
    EXPECT_EQ(figlio<QComboBox>(d, "menu_sat")->currentText(), QStringLiteral("SO-50"));
    EXPECT_TRUE(figlio<QLabel>(d, "stato")->text().startsWith(QStringLiteral("SO-50: ")));
    d->_chiudi();
}

TEST(SatellitiDialog, DialogoTleManuale) {
    Banco b;
    auto* d = b.apri();
    d->_dialog_tle_manuale();
    QDialog* m = d->dlg_manuale;
    ASSERT_TRUE(m);
    EXPECT_EQ(m->size(), QSize(540, 330));
    auto* box = figlio<QPlainTextEdit>(m, "testo_tle");
    EXPECT_EQ(box->toPlainText(), QStringLiteral("ISS (ZARYA)\n1 25544U ...\n2 25544 ..."));
    box->setPlainText(QStringLiteral("SOLO\n1 27607U"));
    figlio<QPushButton>(m, "btn_salva")->click();
    EXPECT_EQ(figlio<QLabel>(m, "messaggio")->text(), QStringLiteral("Servono 3 righe: nome, riga 1, riga 2."));
    EXPECT_TRUE(d->dlg_manuale);
    box->setPlainText(QStringLiteral("MIO-1\n1 27607U 02058C   25060.25000000  .00000512  00000-0  78311-4 0  9999\n"
                                     "2 27607  64.5532 112.3456 0044982 201.2345 158.6789 14.81057623112235\nin piu"));
    salva_png(m, "satelliti_manuale.png");
    figlio<QPushButton>(m, "btn_salva")->click();
    EXPECT_EQ(figlio<QComboBox>(d, "menu_sat")->currentText(), QStringLiteral("MIO-1"));
    // The normal load merges the manual set and recomputes; the dialog closes after a second.
    ASSERT_TRUE(attendi([&] { return d->modello().sats.contiene(QStringLiteral("MIO-1")); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(figlio<QLabel>(d, "stato")->text().startsWith(QStringLiteral("MIO-1: "))) ;
    EXPECT_TRUE(d->dlg_manuale);
    b.sched.avanza(1000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(d->dlg_manuale);
    d->_chiudi();
}

TEST(SatellitiDialog, PannelliDiGuasto) {
    Banco b;
    for (const auto g : {OpzioniCruscotto::Guasto::Mappa, OpzioniCruscotto::Guasto::Propagatore}) {
        OpzioniCruscotto o = b.opzioni();
        o.guasto = g;
        o.errore_mappa = QStringLiteral("libreria assente");
        QPointer<SatellitiDialog> d = new SatellitiDialog(nullptr, b.contesto(), o);
        d->show();
        EXPECT_FALSE(d->mappa());
        EXPECT_EQ(b.sched.in_attesa(), 0);  // nothing is loaded
        QWidget* t = d->findChild<QWidget*>(QStringLiteral("testo_guasto"));
        ASSERT_TRUE(t);
        if (g == OpzioniCruscotto::Guasto::Mappa) {
            const QString testo = static_cast<QPlainTextEdit*>(t)->toPlainText();
            EXPECT_TRUE(testo.contains(QStringLiteral("\n\nlibreria assente\n\n")));
            EXPECT_TRUE(testo.endsWith(QStringLiteral("Questo e' il vero motivo per cui la finestra non si apre.")));
            salva_png(d, "satelliti_guasto_mappa.png");
        } else {
            EXPECT_TRUE(static_cast<QLabel*>(t)->text().endsWith(QStringLiteral("poi riapri.")));
            salva_png(d, "satelliti_guasto_propagatore.png");
        }
        QPushButton* chiudi = nullptr;
        for (QPushButton* p : d->findChildren<QPushButton*>())
            if (p->text() == QStringLiteral("Chiudi")) chiudi = p;
        ASSERT_TRUE(chiudi);
        chiudi->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(d.isNull());
    }
    EXPECT_EQ(b.srv.numero_richieste(), 0);
}

TEST(SatMap, LaTabellaVuotaNonDisegnaCoste) {
    // Inside the frame only the grid (blue 0x4d) and the coastlines (blue 0x80) are drawn.
    const auto pixel_costa = [&](const TabellaCoste& t) {
        QImage img(700, 500, QImage::Format_RGB32);
        QPainter p(&img);
        SatMapWidget::dipingi_base(p, img.size(), t);
        p.end();
        const QPointF a = SatMapWidget::in_pixel(img.size(), -180, 90), z = SatMapWidget::in_pixel(img.size(), 180, -90);
        int n = 0;
        for (int y = int(a.y()) + 3; y < int(z.y()) - 3; ++y)
            for (int x = int(a.x()) + 3; x < int(z.x()) - 3; ++x)
                if (img.pixelColor(x, y).blue() > 0x5a) ++n;
        return n;
    };
    EXPECT_EQ(pixel_costa(TabellaCoste()), 0);
    EXPECT_GT(pixel_costa(COSTE), 1000);
}

TEST(SatMap, FootprintOltreIlCentoottantesimoMeridiano) {
    SatMapWidget w;
    w.resize(700, 500);
    w.disegna_base(QPointF(12.5, 41.9));
    const PezziFootprint pezzi = spezza(cerchio_footprint(20, 179, 2600, PUNTI_FOOTPRINT));
    w.aggiorna_mobili(pezzi, QPointF(179, 20), QStringLiteral("AO-7"));
    EXPECT_GE(w.pezzi().xs.size(), 2);
    // No drawn segment runs across the map.
    const double largo = SatMapWidget::in_pixel(w.size(), 0, 0).x() - SatMapWidget::in_pixel(w.size(), -180, 0).x();
    for (qsizetype k = 0; k < pezzi.xs.size(); ++k)
        for (qsizetype i = 1; i < pezzi.xs[k].size(); ++i)
            EXPECT_LT(std::fabs(SatMapWidget::in_pixel(w.size(), pezzi.xs[k][i], 0).x() -
                                SatMapWidget::in_pixel(w.size(), pezzi.xs[k][i - 1], 0).x()),
                      largo);
    salva_png(&w, "satelliti_mappa_180.png");
    // A new fixed layer forgets the moving items.
    w.disegna_base(std::nullopt);
    EXPECT_TRUE(w.pezzi().xs.isEmpty());
    EXPECT_FALSE(w.satellite());
}

TEST(SatellitiDialog, AspettiELingue) {
    // Fixed Italian texts in both languages, but for the log button.
    struct Caso {
        const char* lingua;
        const char* aspetto;
        const char* bottone;
        const char* png;
    } casi[] = {{"IT", "Light", "\u2795 Logga QSO", "satelliti_it_chiaro.png"},
                {"EN", "Dark", "\u2795 Log QSO", "satelliti_en_scuro.png"},
                {"EN", "Light", "\u2795 Log QSO", "satelliti_en_chiaro.png"}};
    for (const Caso& c : casi) {
        Banco b;
        imposta_lingua(QString::fromLatin1(c.lingua));
        theme_manager().imposta_aspetto(QString::fromLatin1(c.aspetto));
        auto* d = b.apri();
        EXPECT_EQ(figlio<QPushButton>(d, "btn_logga")->text(), QString::fromUtf8(c.bottone)) << c.lingua;
        EXPECT_EQ(figlio<QPushButton>(d, "btn_scegli")->text(), QStringLiteral("Scegli\u2026"));
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Satelliti \u2014 cruscotto"));
        // Below the horizon an hour later: the pointing box shows the next rise.
        b.ora.avanza_ms(3600 * 1000);
        d->_aggiorna_live();
        salva_png(d, c.png);
        d->_apri_selezione();
        d->_chiudi();
    }
    imposta_lingua(QStringLiteral("IT"));
    theme_manager().imposta_aspetto(QStringLiteral("Light"));
}

namespace {

// The downloaded file of the cache, `ore` hours old by the test's clock.
void cache_vecchia(Banco& b, int ore) {
    const QString dir = b.opzioni().cache_dir;
    QDir().mkpath(dir);
    QFile f(dir + QStringLiteral("/tle_amateur.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(tle_prova());
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.setFileTime(b.ora.adesso_utc().addSecs(-3600 * ore), QFileDevice::FileModificationTime);
}

// Runs the event loop for `ms`.
void gira(int ms) {
    QElapsedTimer t;
    t.start();
    attendi([&] { return t.elapsed() >= ms; }, ms + 1000);
}

}  // namespace

TEST(SatellitiDialog, LaCacheSubitoPoiIlDownloadLaSostituisce) {
    // The cached sets are twelve hours old: a download is due.
    struct Caso {
        const char* nome;
        bool stallo;
        int sat_finali;
        QString messaggio_finale;
    } casi[] = {
        {"slow host", false, 3, QStringLiteral("TLE scaricate da ")},
        {"hung host", true, 2, QStringLiteral("Download fallito, uso TLE vecchie in cache")},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        Banco b;
        cache_vecchia(b, 12);
        b.stallo = c.stallo;
        b.ritardo_ms = c.stallo ? 0 : 600;
        b.corpo = tle_prova() + "ISS COPIA\n" + tle_prova().split('\n').mid(1, 2).join('\n') + "\n";
        auto* d = new SatellitiDialog(nullptr, b.contesto(), b.opzioni());
        d->show();
        b.sched.avanza(RITARDO_PRIMO_CARICAMENTO_MS);
        // The cache at once, while the download runs.
        ASSERT_TRUE(attendi([&] { return d->modello().sats.size() == 2; }));
        EXPECT_EQ(SatellitiDialog::caricamenti_in_corso(), 1);
        const QString stato = figlio<QLabel>(d, "stato")->text();
        EXPECT_TRUE(stato.startsWith(QStringLiteral("ISS (ZARYA): "))) << stato.toStdString();
        EXPECT_TRUE(stato.endsWith(QStringLiteral(" sat in memoria \u00b7 TLE in cache, aggiornamento in corso\u2026 "
                                                  "\u00b7 TLE di 12h fa")))
            << stato.toStdString();
        EXPECT_GT(figlio<QTreeWidget>(d, "tabella")->topLevelItemCount(), 0);
        EXPECT_TRUE(d->live_on());
        test::SondaLatenza sonda;
        gira(300);
        EXPECT_LE(sonda.peggiore_ms(), test::BUCO_MASSIMO_MS);
        // The download's sets (or the old ones, when it failed) replace them.
        ASSERT_TRUE(attendi([] { return SatellitiDialog::caricamenti_in_corso() == 0; }, 10000));
        QCoreApplication::processEvents();
        EXPECT_EQ(d->modello().sats.size(), c.sat_finali);
        EXPECT_TRUE(figlio<QLabel>(d, "stato")->text().contains(c.messaggio_finale))
            << figlio<QLabel>(d, "stato")->text().toStdString();
        EXPECT_TRUE(b.prompt.domande.isEmpty());
        d->_chiudi();
    }
}

TEST(SatellitiDialog, UnaCacheFrescaNonScaricaEUnaMancanteAttendeIlDownload) {
    {
        Banco b;
        cache_vecchia(b, 1);
        auto* d = b.apri();
        EXPECT_EQ(b.srv.numero_richieste(), 0);
        EXPECT_TRUE(figlio<QLabel>(d, "stato")->text().contains(QStringLiteral("TLE in cache (aggiornate)")));
        d->_chiudi();
    }
    {
        Banco b;
        b.stallo = true;
        auto* d = new SatellitiDialog(nullptr, b.contesto(), b.opzioni());
        d->show();
        b.sched.avanza(RITARDO_PRIMO_CARICAMENTO_MS);
        ASSERT_TRUE(attendi([&] { return b.srv.numero_richieste() > 0; }));
        gira(100);
        EXPECT_EQ(d->modello().sats.size(), 0);  // nothing to show meanwhile
        EXPECT_EQ(figlio<QLabel>(d, "stato")->text(), QStringLiteral("Carico TLE\u2026"));
        d->_chiudi();
    }
}

TEST(SatellitiDialog, ChiusoMentreUnHostBloccatoScaricaFiniscePresto) {
    Banco b;
    cache_vecchia(b, 12);
    b.stallo = true;
    OpzioniCruscotto o = b.opzioni();
    o.timeout_s = 60;
    QPointer<SatellitiDialog> d = new SatellitiDialog(nullptr, b.contesto(), o);
    d->show();
    b.sched.avanza(RITARDO_PRIMO_CARICAMENTO_MS);
    ASSERT_TRUE(attendi([&] { return d->modello().sats.size() == 2 && b.srv.numero_richieste() > 0; }));
    test::SondaLatenza sonda;
    gira(200);
    EXPECT_LE(sonda.peggiore_ms(), test::BUCO_MASSIMO_MS);
    d->_aggiorna_tle();  // remembered for after this load: it goes with the window
    d->_chiudi();
    // Well before the minute of its time-out.
    ASSERT_TRUE(attendi([] { return SatellitiDialog::caricamenti_in_corso() == 0; }, 3000));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(d.isNull());
    gira(100);
    EXPECT_EQ(SatellitiDialog::caricamenti_in_corso(), 0);
    EXPECT_EQ(b.srv.numero_richieste(), 1);  // neither the fallback source nor the remembered load
    EXPECT_TRUE(b.prompt.domande.isEmpty());
}
