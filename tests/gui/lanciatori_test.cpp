// The launchers over test window builders, the box of a launcher with nothing
// to open, the satellite error report, the About box, the appearance switch
// reaching the live windows, and the focus recolour.
#include "config.h"
#include "gui/main_window.h"
#include "gui/theme_manager.h"
#include "platform/pianificatore.h"
#include "utils/errore.h"

#include "ambiente_finestra.h"
#include "fake_rig_barra.h"
#include "qso_util.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <gtest/gtest.h>

using namespace zok;

namespace {

struct Contatore {
    int creati = 0;
};

Lanciatori::Costruttore costruttore(Contatore& c, const char* nome = "finestra") {
    return [&c, nome](BrannocApp& app) -> QWidget* {
        ++c.creati;
        auto* w = new QWidget(&app, Qt::Window);
        w->setObjectName(QString::fromLatin1(nome));
        return w;
    };
}

Lanciatori::Costruttore che_fallisce(const char* testo) {
    return [testo](BrannocApp&) -> QWidget* { throw ErroreZok(QString::fromUtf8(testo)); };
}

QsoPtr qso(const char* call) {
    auto q = std::make_shared<QsoRecord>();
    q->set(QStringLiteral("call"), QString::fromLatin1(call));
    return q;
}

struct Singola {
    const char* nome;
    Lanciatori::Costruttore Lanciatori::*slot;
    void (BrannocApp::*lancia)();
    QPointer<QWidget> BrannocApp::*ricordo;
    const char* titolo_errore;
};

const Singola SINGOLE[] = {
    {"zok_alert", &Lanciatori::zok_alert, &BrannocApp::apri_zok_alert, &BrannocApp::_zok_alert_win, "ZOK ALERT"},
    {"dx_cluster", &Lanciatori::dx_cluster, &BrannocApp::apri_dx_cluster, &BrannocApp::_dxc_win, "DX Cluster"},
    {"wsjtx", &Lanciatori::wsjtx, &BrannocApp::apri_wsjtx, &BrannocApp::_wsjtx_win, "WSJT-X"},
    {"display_radio", &Lanciatori::display_radio, &BrannocApp::apri_display_radio,
     &BrannocApp::_display_radio_win, "Radio"},
    {"qsl_card", &Lanciatori::qsl_card, &BrannocApp::apri_qsl_card, &BrannocApp::_qsl_master_dlg, "Errore"},
};

}  // namespace

TEST(Lanciatori, UnaSolaIstanzaPoiUnaNuovaDopoLaChiusura) {
    for (const Singola& s : SINGOLE) {
        SCOPED_TRACE(s.nome);
        test::AmbienteFinestra amb;
        BrannocApp& w = amb.app;
        w._omnirig = std::make_shared<test::RigControlFinto>();  // the live display needs an available rig
        w.qsos_caricati << qso("IK1AAA");                           // the label window needs a log
        Contatore c;
        w.lanciatori.*s.slot = costruttore(c, s.nome);
        (w.*s.lancia)();
        QPointer<QWidget> prima = w.*s.ricordo;
        ASSERT_TRUE(prima);
        EXPECT_TRUE(prima->isVisible());
        EXPECT_EQ(prima->parent(), &w);
        prima->hide();
        (w.*s.lancia)();
        EXPECT_EQ(c.creati, 1);
        EXPECT_EQ(w.*s.ricordo, prima);
        EXPECT_TRUE(prima->isVisible());  // raised again
        prima->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(prima.isNull());
        EXPECT_FALSE(winfo_exists(w.*s.ricordo));
        (w.*s.lancia)();
        EXPECT_EQ(c.creati, 2);
        EXPECT_TRUE(w.*s.ricordo);
        EXPECT_EQ(amb.prompt.domande.size(), 0);
    }
}

TEST(Lanciatori, UnCostruttoreCheFallisceDaIlSuoRiquadro) {
    for (const Singola& s : SINGOLE) {
        SCOPED_TRACE(s.nome);
        test::AmbienteFinestra amb;
        BrannocApp& w = amb.app;
        w._omnirig = std::make_shared<test::RigControlFinto>();  // the live display needs an available rig
        w.qsos_caricati << qso("IK1AAA");                           // the label window needs a log
        w.lanciatori.*s.slot = che_fallisce("porta occupata");
        (w.*s.lancia)();
        const auto* d = amb.prompt.ultima("errore");
        ASSERT_TRUE(d);
        EXPECT_EQ(d->titolo, QString::fromUtf8(s.titolo_errore));
        EXPECT_EQ(d->testo, QStringLiteral("porta occupata"));
        EXPECT_FALSE(w.*s.ricordo);
        // The operator can retry.
        Contatore c;
        w.lanciatori.*s.slot = costruttore(c);
        (w.*s.lancia)();
        EXPECT_EQ(c.creati, 1);
    }
}

TEST(Lanciatori, UnoSlotVuotoDiceCheLaFinestraNonCE) {
    for (const Singola& s : SINGOLE) {
        SCOPED_TRACE(s.nome);
        test::AmbienteFinestra amb;
        BrannocApp& w = amb.app;
        w._omnirig = std::make_shared<test::RigControlFinto>();
        w.qsos_caricati << qso("IK1AAA");
        w.lanciatori.*s.slot = {};
        (w.*s.lancia)();
        ASSERT_EQ(amb.prompt.domande.size(), 1);
        EXPECT_EQ(amb.prompt.domande[0].tipo, QStringLiteral("info"));
        EXPECT_EQ(amb.prompt.domande[0].titolo, APP_TITOLO);
        EXPECT_EQ(amb.prompt.domande[0].testo, T("cmd_non_disponibile", {{"comando", QStringLiteral("apri_") + QString::fromLatin1(s.nome)}}));
        EXPECT_FALSE(w.*s.ricordo);
    }
}

TEST(Lanciatori, FinestreNuoveAdOgniChiamataELogVuoto) {
    test::AmbienteFinestra amb;
    BrannocApp& w = amb.app;
    Contatore aw, dup, gr, sat;
    w.lanciatori.awards = costruttore(aw);
    w.lanciatori.duplicati = costruttore(dup);
    w.lanciatori.grafici = costruttore(gr);
    w.lanciatori.satelliti = costruttore(sat);

    // Empty log: the award window says so, the charts and the duplicate finder warn.
    w._apri_awards();
    w.apri_grafici();
    w.apri_duplicati();
    ASSERT_EQ(amb.prompt.domande.size(), 3);
    EXPECT_EQ(amb.prompt.domande[0].tipo, QStringLiteral("info"));
    EXPECT_EQ(amb.prompt.domande[0].titolo, QStringLiteral("Award"));
    EXPECT_EQ(amb.prompt.domande[0].testo, QStringLiteral("Nessun log caricato."));
    for (int i : {1, 2}) {
        EXPECT_EQ(amb.prompt.domande[i].tipo, QStringLiteral("avviso"));
        EXPECT_EQ(amb.prompt.domande[i].titolo, QStringLiteral("Attenzione"));
        EXPECT_EQ(amb.prompt.domande[i].testo, QStringLiteral("Carica prima un file ADIF."));
    }
    EXPECT_EQ(aw.creati + dup.creati + gr.creati, 0);
    // The satellite window needs no log.
    w.apri_satelliti();
    w.apri_satelliti();
    EXPECT_EQ(sat.creati, 2);

    w.qsos_caricati << qso("IK0AAA") << qso("IK0BBB");
    for (int i = 0; i < 2; ++i) {
        w._apri_awards();
        w.apri_grafici();
        w.apri_duplicati();
    }
    EXPECT_EQ(aw.creati, 2);
    EXPECT_EQ(dup.creati, 2);
    EXPECT_EQ(gr.creati, 2);
    EXPECT_TRUE(w._awards_win);
    EXPECT_EQ(amb.prompt.domande.size(), 3);
}

TEST(Lanciatori, AwardCheFallisce) {
    test::AmbienteFinestra amb;
    BrannocApp& w = amb.app;
    w.qsos_caricati << qso("IK0AAA");
    w.lanciatori.awards = che_fallisce("tabella mancante");
    w._apri_awards();
    const auto* d = amb.prompt.ultima("errore");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->titolo, QStringLiteral("Award"));
    EXPECT_EQ(d->testo, QStringLiteral("Errore nell'apertura Award:\ntabella mancante"));
}

TEST(Lanciatori, RapportoDellaFinestraSatelliti) {
    test::AmbienteFinestra amb;
    BrannocApp& w = amb.app;
    w.lanciatori.satelliti = che_fallisce("elementi orbitali illeggibili");
    w.apri_satelliti();
    const QString path = QDir(amb.tmp.shell.cartella_home()).filePath(QStringLiteral("adif_zok_errore_satelliti.txt"));
    const QString rapporto = QString::fromUtf8(test::CartellaTemp::leggi(path));
    EXPECT_TRUE(rapporto.contains(QStringLiteral("elementi orbitali illeggibili")));
    EXPECT_TRUE(rapporto.contains(QStringLiteral("SatellitiDialog")));
    const auto* d = amb.prompt.ultima("errore");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->titolo, QStringLiteral("Satelliti"));
    EXPECT_TRUE(d->testo.startsWith(QStringLiteral("Errore aprendo la finestra:\n\n"))) << d->testo.toStdString();
    EXPECT_TRUE(d->testo.endsWith(QStringLiteral("\n\nSalvato anche in:\n") + path)) << d->testo.toStdString();
    EXPECT_TRUE(d->testo.contains(rapporto.right(1500)));
}

TEST(Lanciatori, RapportoSatellitiNonSalvabile) {
    test::AmbienteFinestra amb;
    BrannocApp& w = amb.app;
    // The home folder lies below a regular file, so nothing can be written there.
    const QString file = amb.tmp.scrivi(QStringLiteral("un_file"), "x");
    struct ShellBloccata : test::ShellFinta {
        using ShellFinta::ShellFinta;
        QString home;
        QString cartella_home() const override { return home; }
    } sh(amb.tmp.path(QStringLiteral("altro")));
    sh.home = file + QStringLiteral("/home");
    imposta_shell(&sh);
    static const std::string lungo(3000, 'e');
    w.lanciatori.satelliti = che_fallisce(lungo.c_str());
    w.apri_satelliti();
    imposta_shell(&amb.tmp.shell);
    const auto* d = amb.prompt.ultima("errore");
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->testo.endsWith(QStringLiteral("\n\nSalvato anche in:\n(impossibile salvare)")));
    // The box shows only the last 1,500 characters of the report.
    const QString corpo = d->testo.mid(QStringLiteral("Errore aprendo la finestra:\n\n").size());
    EXPECT_EQ(corpo.indexOf(QStringLiteral("\n\nSalvato anche in:")), 1500);
}

TEST(Lanciatori, ManualeEInformazioni) {
    test::AmbienteFinestra amb;
    BrannocApp& w = amb.app;
    w._apri_manuale();
    ASSERT_EQ(amb.tmp.shell.aperti.size(), 1);
    EXPECT_EQ(amb.tmp.shell.aperti[0], SITO_WEB + QStringLiteral("/manuale-adif-zok/"));
    // The About box names the program, then the map sources with their
    // licences, in both languages.
    for (const char* lingua : {"IT", "EN"}) {
        SCOPED_TRACE(lingua);
        imposta_lingua(QString::fromLatin1(lingua));
        w._about();
        const auto* d = amb.prompt.ultima("info");
        ASSERT_TRUE(d);
        EXPECT_EQ(d->titolo, QStringLiteral("ADIF ZOK 2.6"));
        EXPECT_TRUE(d->testo.startsWith(
            QStringLiteral("ADIF ZOK 2.6  build %1\nProfessional Ham Radio Logbook Utility\n\n").arg(BUILD_DATE)))
            << d->testo.toStdString();
        for (const char* parte : {"@svg-maps/japan 2.0.0", "Victor Cazanave", "CC BY 4.0",
                                  "https://creativecommons.org/licenses/by/4.0/", "Natural Earth", "WAJA"})
            EXPECT_TRUE(d->testo.contains(QString::fromUtf8(parte))) << parte;
    }
    imposta_lingua(QStringLiteral("IT"));
}

namespace {
class ConTema : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    int volte = 0;
    bool fallisci = false;
    Q_INVOKABLE void _applica_tema() {
        ++volte;
        if (fallisci) throw std::runtime_error("x");
    }
};
}  // namespace

TEST(Lanciatori, CambioAspettoRaggiungeClusterEZokAlert) {
    test::AmbienteFinestra amb;
    BrannocApp& w = amb.app;
    auto* dxc = new ConTema(&w);
    auto* alert = new ConTema(&w);
    alert->fallisci = true;
    w._dxc_win = dxc;
    w._zok_alert_win = alert;
    w._set_tema(QStringLiteral("Dark"));
    EXPECT_EQ(w.var_tema, QStringLiteral("Dark"));
    EXPECT_EQ(dxc->volte, 1);
    EXPECT_EQ(alert->volte, 1);
    delete dxc;  // a closed window is skipped
    w._set_tema(QStringLiteral("Light"));
    EXPECT_EQ(alert->volte, 2);
    theme_manager().imposta_aspetto(QStringLiteral("Light"));
}

TEST(Lanciatori, VentiCambiDiFuocoUnaSolaRicolorazione) {
    test::AmbienteFinestra amb;
    PianificatoreManuale p;
    BrannocApp& w = amb.app;
    w.show();
    w.tree->setStyleSheet(QString());
    QLineEdit* a = w.entry_owner;
    QLineEdit* b = w.entry_details;
    ASSERT_TRUE(a && b);
    for (int i = 0; i < 20; ++i) {
        w._on_main_focus();
        p.avanza(10);
    }
    EXPECT_EQ(p.in_attesa(), 1);
    EXPECT_TRUE(w.tree->styleSheet().isEmpty());
    p.avanza(289);
    EXPECT_TRUE(w.tree->styleSheet().isEmpty());
    p.avanza(1);
    EXPECT_FALSE(w.tree->styleSheet().isEmpty());
    EXPECT_EQ(p.in_attesa(), 0);
    // A real focus change in the window schedules it too.
    w.tree->setStyleSheet(QString());
    QApplication::setActiveWindow(&w);
    a->setFocus();
    b->setFocus();
    EXPECT_EQ(p.in_attesa(), 1);
    p.avanza(300);
    EXPECT_FALSE(w.tree->styleSheet().isEmpty());
}

#include "lanciatori_test.moc"
