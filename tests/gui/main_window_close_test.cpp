// Start-up and shut-down of the main window: the close handler's decisions,
// the first-start check and the screen scaling.
#include "gui/main_window.h"
#include "theme.h"
#include "platform/clock.h"
#include "radio/omnirig.h"
#include "utils/adif.h"
#include "utils/contest.h"
#include "utils/log_profili.h"
#include "utils/settings.h"

#include "fake_prompter.h"
#include "attendi_rig.h"
#include "fake_rig.h"
#include "guardie.h"
#include "temp_dir.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>

using namespace zok;

namespace {

struct Ambiente {
    test::CartellaTemp tmp;
    test::PrompterFinto prompter;
};

std::unique_ptr<BrannocApp> finestra() { return std::make_unique<BrannocApp>(OpzioniAvvio{false}); }

void con_un_qso(BrannocApp& w) {
    w.qsos_caricati = {nuovo_qso({{"call", "IK1ABC"}, {"qso_date", "20240101"}})};
    w._log_modificato = true;
}

void attendi(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Runs the event loop until `fatto` holds or five seconds pass.
template <typename F>
bool attendi_finche(F fatto) {
    QElapsedTimer t;
    t.start();
    while (!fatto() && t.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 10);
    return fatto();
}

}  // namespace

TEST(ChiusuraFinestra, SenzaModificheChiudeSenzaDomande) {
    Ambiente a;
    auto w = finestra();
    EXPECT_TRUE(w->_chiudi_app());
    EXPECT_TRUE(a.prompter.domande.isEmpty());
}

TEST(ChiusuraFinestra, ModificatoMaLogVuotoChiudeSenzaDomande) {
    Ambiente a;
    auto w = finestra();
    w->_log_modificato = true;
    EXPECT_TRUE(w->_chiudi_app());
    EXPECT_TRUE(a.prompter.domande.isEmpty());
}

TEST(ChiusuraFinestra, AnnullaRestaAperta) {
    Ambiente a;
    auto w = finestra();
    con_un_qso(*w);
    a.prompter.si_no_annulla.enqueue(Risposta::Annulla);
    EXPECT_FALSE(w->_chiudi_app());
    ASSERT_EQ(a.prompter.conta("si_no_annulla"), 1);
    EXPECT_EQ(a.prompter.domande[0].titolo, "Uscire da ADIF ZOK?");
    EXPECT_TRUE(a.prompter.domande[0].testo.startsWith("Ci sono modifiche non salvate nel log.\n\n"));
    EXPECT_TRUE(w->_log_modificato);
}

TEST(ChiusuraFinestra, NoChiudeSenzaSalvare) {
    Ambiente a;
    auto w = finestra();
    con_un_qso(*w);
    w->filepath = a.tmp.scrivi("log.adi", "vecchio");
    a.prompter.si_no_annulla.enqueue(Risposta::No);
    EXPECT_TRUE(w->_chiudi_app());
    EXPECT_EQ(test::CartellaTemp::leggi(w->filepath), "vecchio");
}

TEST(ChiusuraFinestra, SiConDialogoAnnullatoRestaApertaEModificata) {
    Ambiente a;
    auto w = finestra();
    con_un_qso(*w);  // no file yet: the save asks for one, and the operator cancels
    a.prompter.si_no_annulla.enqueue(Risposta::Si);
    EXPECT_FALSE(w->_chiudi_app());
    EXPECT_TRUE(w->_log_modificato);
}

TEST(ChiusuraFinestra, SiSalvaEChiude) {
    Ambiente a;
    auto w = finestra();
    con_un_qso(*w);
    w->filepath = a.tmp.scrivi("log.adi", "vecchio");
    a.prompter.si_no_annulla.enqueue(Risposta::Si);
    a.prompter.si_no.enqueue(true);    // any confirmation the save asks for
    a.prompter.file.enqueue(w->filepath);
    EXPECT_TRUE(w->_chiudi_app());
    EXPECT_FALSE(w->_log_modificato);
    const QsoList letti = leggi_adif_puro(w->filepath);
    ASSERT_EQ(letti.size(), 1);
    EXPECT_EQ(letti[0]->get(u"call"), "IK1ABC");
}

TEST(ChiusuraFinestra, SalvataggioFallitoRestaApertaELoSegnala) {
    Ambiente a;
    auto w = finestra();
    con_un_qso(*w);
    const QString bloccante = a.tmp.scrivi("file_normale", "x");
    w->filepath = bloccante + "/log.adi";  // below a regular file: cannot be written
    a.prompter.si_no_annulla.enqueue(Risposta::Si);
    a.prompter.si_no.enqueue(true);
    a.prompter.file.enqueue(w->filepath);
    EXPECT_FALSE(w->_chiudi_app());
    EXPECT_TRUE(w->_log_modificato);
    EXPECT_GE(a.prompter.conta("errore"), 1);
    EXPECT_EQ(test::CartellaTemp::leggi(bloccante), "x");
}

TEST(ChiusuraFinestra, OmniRigChiusoSoloSeAvviatoDaNoi) {
    Ambiente a;
    test::PiattaformaFinta finta;
    finta.processi.imposta_attivo(true);
    const PiattaformaRig rig = finta.piattaforma();
    const test::PiattaformaRigInstallata installata(&rig);
    {
        auto w = finestra();
        EXPECT_TRUE(w->_chiudi_app());
        EXPECT_EQ(finta.processi.taskkill, 0);
        w->_omnirig_reale->_avviato_da_noi = true;
        EXPECT_TRUE(w->_chiudi_app());
        ASSERT_TRUE(test::attendi_rig(*w));  // the end runs on OmniRig's worker
        EXPECT_EQ(finta.processi.taskkill, 1);
        EXPECT_FALSE(finta.processi.attivo());
        EXPECT_FALSE(w->_radiobar_job->isActive());
    }
}

TEST(ChiusuraFinestra, SdrConsoleAttivaNonChiudeOmniRig) {
    Ambiente a;
    test::PiattaformaFinta finta;
    finta.processi.imposta_attivo(true);
    const PiattaformaRig rig = finta.piattaforma();
    const test::PiattaformaRigInstallata installata(&rig);
    {
        auto w = finestra();
        w->_omnirig_reale->_avviato_da_noi = true;
        w->_imposta_backend_radio(QStringLiteral("sdrconsole"), QStringLiteral("/nonexistent/port"));
        EXPECT_TRUE(w->_chiudi_app());
        EXPECT_EQ(finta.processi.taskkill, 0);
        EXPECT_TRUE(finta.processi.attivo());
    }
}

// ---- first-start check ---------------------------------------------------

namespace {
void scrivi_profili(const QString& json) {
    QFile f(percorso_profili());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(json.toUtf8());
}
}  // namespace

TEST(PrimoAvvio, DueProfiliDefaultVinceIlPrimo) {
    Ambiente a;
    scrivi_profili(R"({"Casa": {"callsign": "IK1AAA"}, "Portatile": {"default": true, "callsign": "IK1BBB/P", "locator": "JN45"},
                      "Altro": {"default": true, "callsign": "IK1CCC"}})");
    auto w = finestra();
    w->_applica_profilo_avvio();
    ASSERT_TRUE(w->profilo_attivo.has_value());
    EXPECT_EQ(*w->profilo_attivo, "Portatile");
    EXPECT_EQ(w->entry_owner->text(), "IK1BBB/P");
    EXPECT_EQ(w->entry_details->text(), "JN45");
    EXPECT_EQ(w->btn_profili->text(), "Portatile");
    EXPECT_EQ(w->windowTitle(), "ADIF ZOK 2.6  ·  Portatile  —  EDITOR");
}

TEST(PrimoAvvio, LoggerConLogUfficialeMancante) {
    Ambiente a;
    const QString manca = a.tmp.path("ufficiale.adi");
    const QString ultimo = a.tmp.scrivi("ultimo.adi", "<call:3>K1A<EOR>");
    scrivi_profili(QStringLiteral(R"({"L": {"tipo": "logger", "log_path": "%1", "pref_apri_ultimo_log": true,
                                     "ultimo_log_path": "%2"}})").arg(manca, ultimo));
    auto w = finestra();
    w->_applica_profilo_avvio();
    EXPECT_TRUE(w->_ordine_inverso);
    EXPECT_EQ(w->_limite_vista, 500);
    EXPECT_TRUE(w->sw_recenti->isChecked());
    EXPECT_TRUE(w->sw_solo500->isChecked());
    EXPECT_TRUE(attendi_finche([&] { return w->lbl_status->text().startsWith("⚠"); }));
    EXPECT_EQ(w->lbl_status->text(), "⚠ Log profilo non trovato: ufficiale.adi");
    EXPECT_TRUE(w->lbl_status->styleSheet().contains(theme::WARN_TEXT.per(false)));  // a warning, not grey
    // A language switch leaves the warning as it is.
    w->_set_lingua("EN");
    EXPECT_EQ(w->lbl_status->text(), "⚠ Log profilo non trovato: ufficiale.adi");
    w->_set_lingua("IT");
    EXPECT_TRUE(w->qsos_caricati.isEmpty());  // the last log is not consulted
}

TEST(PrimoAvvio, EditorApreLUltimoLog) {
    Ambiente a;
    const QString ultimo = a.tmp.scrivi("ultimo.adi", "<call:3>K1A<EOR><call:4>W1AW<EOR>");
    scrivi_profili(QStringLiteral(R"({"E": {"tipo": "editor", "pref_apri_ultimo_log": true, "ultimo_log_path": "%1"}})")
                       .arg(ultimo));
    auto w = finestra();
    w->_applica_profilo_avvio();
    EXPECT_FALSE(w->_ordine_inverso);
    EXPECT_EQ(w->_limite_vista, 0);
    EXPECT_FALSE(w->sw_solo500->isChecked());
    EXPECT_TRUE(attendi_finche([&] { return !w->qsos_caricati.isEmpty(); }));
    EXPECT_EQ(w->qsos_caricati.size(), 2);
    EXPECT_EQ(w->filepath, ultimo);
}

TEST(PrimoAvvio, EditorSenzaUltimoLogNonApreNulla) {
    Ambiente a;
    scrivi_profili(R"({"E": {"pref_apri_ultimo_log": true, "ultimo_log_path": ""}})");
    auto w = finestra();
    const QString prima = w->lbl_status->text();
    w->_applica_profilo_avvio();
    attendi(400);
    EXPECT_EQ(w->lbl_status->text(), prima);
    EXPECT_TRUE(w->qsos_caricati.isEmpty());
}

TEST(PrimoAvvio, FileProfiliIlleggibileNonApplicaNulla) {
    Ambiente a;
    scrivi_profili("{ non è json");
    auto w = finestra();
    w->_applica_profilo_avvio();
    EXPECT_FALSE(w->profilo_attivo.has_value());
    EXPECT_EQ(w->btn_profili->text(), "—");
}

TEST(PrimoAvvio, SdrConsoleNonAvviaOmniRig) {
    Ambiente a;
    test::PiattaformaFinta finta;
    finta.processi.imposta_attivo(true);
    const PiattaformaRig rig = finta.piattaforma();
    const test::PiattaformaRigInstallata installata(&rig);
    scrivi_profili(R"({"S": {"radio_backend": "sdrconsole", "sdr_porta": "/dev/zok-nessuna", "omnirig_avvio_auto": true}})");
    {
        auto w = finestra();
        w->_applica_profilo_avvio();
        attendi(100);
        EXPECT_EQ(w->_radio_backend, "sdrconsole");
        ASSERT_TRUE(w->_sdrconsole);
        EXPECT_EQ(w->_omnirig, w->_sdrconsole);
        EXPECT_EQ(w->_sdrconsole->porta(), "/dev/zok-nessuna");
        EXPECT_EQ(finta.processi.conta_tasklist(), 0);
        // Back to OmniRig and again to SDR Console: the same object, the new port.
        w->_imposta_backend_radio(QStringLiteral("omnirig"));
        EXPECT_EQ(w->_omnirig, w->_omnirig_reale);
        const auto sdr = w->_sdrconsole;
        w->_imposta_backend_radio(QStringLiteral("sdrconsole"), QStringLiteral("/dev/zok-altra"));
        EXPECT_EQ(w->_sdrconsole, sdr);
        EXPECT_EQ(w->_sdrconsole->porta(), "/dev/zok-altra");
    }
    scrivi_profili(R"({"O": {"radio_backend": "omnirig", "omnirig_exe_path": "D:\\Radio\\OmniRig.exe"}})");
    {
        auto w = finestra();
        w->_applica_profilo_avvio();
        EXPECT_TRUE(attendi_finche([&] { return finta.processi.conta_tasklist() > 0; }));
        EXPECT_EQ(finta.processi.conta_tasklist(), 1);  // automatic start is on by default
        EXPECT_TRUE(w->_omnirig_reale->avvio_auto());
        EXPECT_EQ(w->_omnirig_reale->exe_path(), "D:\\Radio\\OmniRig.exe");
    }
}

TEST(AvvioFinestra, TitoloDimensioniEStatoIniziale) {
    Ambiente a;
    auto w = finestra();
    EXPECT_EQ(w->windowTitle(), "ADIF ZOK 2.6  ·  build 2026-09-01-1");
    EXPECT_EQ(w->minimumSize(), QSize(1000, 750));
    EXPECT_FALSE(w->profilo_attivo.has_value());
    EXPECT_FALSE(w->_log_modificato);
    EXPECT_EQ(w->_omnirig, w->_omnirig_reale);
    EXPECT_FALSE(w->_omnirig_reale->avvio_auto());
    EXPECT_FALSE(w->_omnirig->disponibile());  // no COM automation here
}

TEST(AvvioFinestra, OrologioUtcELocale) {
    Ambiente a;
    OrologioFisso ora(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9), Qt::UTC));
    imposta_orologio(&ora);
    auto w = finestra();
    w->_tick_orologio();
    EXPECT_EQ(w->sb_clock_utc->text(), "07:08:09");
    EXPECT_EQ(w->sb_clock_loc->text(), ora.adesso_utc().toLocalTime().toString("HH:mm:ss"));
    imposta_orologio(nullptr);
}

TEST(AvvioFinestra, ScalaPerLarghezzaSchermo) {
    const std::pair<int, std::optional<double>> casi[] = {
        {1024, 0.8}, {1280, 0.8}, {1281, 0.88}, {1440, 0.88}, {1441, 0.94}, {1600, 0.94}, {1601, std::nullopt}, {2560, std::nullopt}};
    for (const auto& [w, atteso] : casi) EXPECT_EQ(fattore_scala_per_larghezza(w), atteso) << w;
}

TEST(AvvioFinestra, IconaNelleCartelleCandidate) {
    test::CartellaTemp tmp;
    QDir().mkpath(tmp.path("b/assets"));
    tmp.scrivi("b/assets/logo.ico", "x");
    tmp.scrivi("b/app.ico", "x");
    // The folder itself comes before its sub-folders; names in their order.
    EXPECT_EQ(trova_icona({"", tmp.path("a"), tmp.path("b")}), tmp.path("b/app.ico"));
    tmp.scrivi("b/assets/adif_zok.ico", "x");
    EXPECT_EQ(trova_icona({tmp.path("b")}), tmp.path("b/app.ico"));
    EXPECT_EQ(trova_icona({tmp.path("a")}), "");
}

// Contest QSOs waiting for a file that could not be written are asked about
// first: Cancel keeps the window open, "exit without them" goes on to the
// log's own question.
TEST(ChiusuraFinestra, QsoDelContestNonScrittiChiedonoPrima) {
    Ambiente a;
    auto w = finestra();
    con_un_qso(*w);
    const QString blocco = a.tmp.scrivi("blocco", "x");
    const QString path = *percorso_contest(blocco + "/bk", "CQ-WW-CW", "QA1AA");
    aggiungi_a_file_contest(path, nuovo_qso({{"call", "QE7AA"}}));
    aggiungi_a_file_contest(path, nuovo_qso({{"call", "QE7BB"}}));

    a.prompter.scelte.enqueue(3);
    EXPECT_FALSE(w->_chiudi_app());
    ASSERT_EQ(a.prompter.domande.size(), 1);
    EXPECT_EQ(a.prompter.domande[0].tipo, "scelta");
    EXPECT_TRUE(a.prompter.domande[0].testo.contains("2 QSO del contest"));
    EXPECT_TRUE(a.prompter.domande[0].testo.contains(QDir::toNativeSeparators(path)));

    a.prompter.scelte.enqueue(2);
    a.prompter.si_no_annulla.enqueue(Risposta::Annulla);
    EXPECT_FALSE(w->_chiudi_app());
    EXPECT_EQ(a.prompter.domande.last().tipo, "si_no_annulla");
    EXPECT_EQ(qso_in_attesa_contest(path), 2);  // still in memory while the window is open
    azzera_file_contest(path);
}

// A start removes what an earlier run left half-written in the data folder
// and the backup folder, and opening a log does so in the log's folder; files
// of the operator stay.
TEST(AvvioFinestra, TemporaneiDiUnAvvioPrecedenteTolti) {
    Ambiente a;
    const QString dati = QFileInfo(percorso_profili()).absolutePath();
    const QString backup = cartella_backup();
    const QString cartella_log = a.tmp.path("logs");
    QDir().mkpath(cartella_log);
    const QString log = a.tmp.scrivi("logs/log.adi", "<eoh>\n<call:5>QA1AA<eor>\n");
    QStringList avanzi;
    for (const QString& c : {dati, backup, cartella_log}) {
        const QString p = QDir(c).filePath(prefisso_temporaneo("log.adi") + "k9");
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("mezzo");
        f.flush();
        f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime);
        avanzi << p;
    }
    imposta_avvio_programma(QDateTime::currentDateTimeUtc());
    auto w = finestra();
    EXPECT_TRUE(attendi_finche([&] { return !QFile::exists(avanzi[0]) && !QFile::exists(avanzi[1]); }));
    EXPECT_TRUE(QFile::exists(avanzi[2]));  // not a folder of this run yet
    w->_carica_adif_da_path(log);
    EXPECT_TRUE(attendi_finche([&] { return !QFile::exists(avanzi[2]); }));
    EXPECT_TRUE(QFile::exists(log));
    EXPECT_EQ(w->qsos_caricati.size(), 1);
}
