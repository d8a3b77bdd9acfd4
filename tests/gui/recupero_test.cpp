// The recovery file of unsaved QSOs through the program itself: a program
// killed after logging is started again, and what it had logged comes back.
#include "gui/add_qso_window.h"
#include "gui/recupero_log.h"

#include "config.h"
#include "utils/adif_strict.h"
#include "utils/adif.h"
#include "utils/contest.h"
#include "utils/recupero.h"
#include "utils/settings.h"
#include "ambiente_finestra.h"
#include "support/qso_util.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <cstdio>
#include <gtest/gtest.h>

using namespace zok;
using zok::test::chiamate;

namespace {

const char* const VAR_FIGLIO = "ZOK_RECUPERO_FIGLIO";
constexpr int N_PER_FONTE = 3;

QByteArray log_iniziale() {
    return adif_bytes({nuovo_qso({{"call", "OLD1"}, {"qso_date", "20240101"}, {"time_on", "0900"}, {"band", "20m"},
                                  {"mode", "SSB"}}),
                       nuovo_qso({{"call", "OLD2"}, {"qso_date", "20240102"}, {"time_on", "1000"}, {"band", "40m"},
                                  {"mode", "CW"}})});
}

// The fields a record carries (an empty value is never written).
std::vector<std::pair<QString, QString>> campi_pieni(const QsoRecord& q) {
    std::vector<std::pair<QString, QString>> out;
    for (const auto& [n, v] : q.coppie())
        if (!v.trimmed().isEmpty()) out.emplace_back(n, v);
    return out;
}

QsoList leggi(const QString& path) {
    return lettore_adif_rigoroso().leggi(QString::fromUtf8(test::CartellaTemp::leggi(path))).record;
}

// The child: the test program run again by logga_e_uccidi logs from every
// source that inserts a QSO, writes what it logged beside the log, says so
// and waits to be killed.
void logga_come_figlio() {
    const QString base = qEnvironmentVariable(VAR_FIGLIO);
    test::ShellFinta shell(base);
    imposta_shell(&shell);
    test::PrompterFinto prompt;
    BrannocApp app{OpzioniAvvio{false}};
    app._carica_adif_da_path(QDir(base).filePath(QStringLiteral("casa.adi")));
    QsoList inseriti;
    app.apri_aggiungi_qso();
    AddQsoWindow* w = app._aggiungi_qso_dlg.data();
    for (int i = 0; i < N_PER_FONTE; ++i) {
        // By hand, in the Add QSO window.
        w->_aq_call->setText(QStringLiteral("IK%1MAN").arg(i));
        w->_aq_var_banda->set(QStringLiteral("20m"));
        w->_aq_var_modo->set(QStringLiteral("SSB"));
        w->e_nome->setText(QStringLiteral("Lucía"));
        w->inserisci();
        inseriti << app.qsos_caricati.last();
        // From WSJT-X (the listener and the ZOK Alert add through the same call).
        const QsoPtr fuori = nuovo_qso({{"call", QStringLiteral("DL%1FT8").arg(i)}, {"qso_date", "20240314"},
                                        {"time_on", QStringLiteral("12%1000").arg(i)}, {"band", "20m"},
                                        {"mode", "FT8"}, {"freq", "14.075"}, {"gridsquare", "JO62"}});
        app._aggiungi_qso_da_fuori(fuori);
        inseriti << fuori;
        // A spot: the cluster fills the window, the operator confirms.
        w->_aq_call->setText(QStringLiteral("JA%1DX").arg(i));
        w->_aq_freq->setText(QStringLiteral("21.025"));
        w->_aq_var_banda->set(QStringLiteral("15m"));
        w->_aq_var_modo->set(QStringLiteral("CW"));
        w->inserisci();
        inseriti << app.qsos_caricati.last();
        // A satellite pass.
        app.logga_qso_da_satellite(QStringLiteral("ISS"));
        QTest::qWait(350);
        w->_aq_call->setText(QStringLiteral("W%1SAT").arg(i));
        w->inserisci();
        inseriti << app.qsos_caricati.last();
    }
    QFile f(QDir(base).filePath(QStringLiteral("inseriti.adi")));
    if (!f.open(QIODevice::WriteOnly)) std::exit(2);
    f.write(adif_bytes(inseriti));
    f.close();
    std::printf("PRONTO %d\n", int(inseriti.size()));
    std::fflush(stdout);
    for (int i = 0; i < 600; ++i) QTest::qWait(100);
    std::exit(3);  // never killed
}

// Runs this test again as the child above, on `base`, until it has logged its
// QSOs, then kills it outright; the records it logged, as it kept them.
QsoList logga_e_uccidi(const QString& base) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(VAR_FIGLIO), base);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_filter=%1.%2").arg(QString::fromLatin1(info->test_suite_name()),
                                                        QString::fromLatin1(info->name()))});
    EXPECT_TRUE(p.waitForStarted(10000));
    QByteArray uscita;
    while (!uscita.contains("PRONTO") && p.state() == QProcess::Running && p.waitForReadyRead(30000))
        uscita += p.readAll();
    EXPECT_TRUE(uscita.contains("PRONTO")) << uscita.toStdString();
    p.kill();  // SIGKILL: nothing of the program runs after this
    p.waitForFinished(10000);
    return leggi(QDir(base).filePath(QStringLiteral("inseriti.adi")));
}

}  // namespace

// In the child run of a test, the test is the child.
#define SE_FIGLIO_LOGGA() \
    if (!qEnvironmentVariableIsEmpty(VAR_FIGLIO)) logga_come_figlio()

// Killed after logging from each source: the next start of the same log offers
// exactly those QSOs, and Yes puts them back as they were.
TEST(Recupero, UnProgrammaUccisoNonPerdeIQso) {
    SE_FIGLIO_LOGGA();
    test::CartellaTemp tmp;
    const QString log = tmp.scrivi(QStringLiteral("casa.adi"), log_iniziale());
    const QsoList inseriti = logga_e_uccidi(tmp.path());
    ASSERT_EQ(inseriti.size(), 4 * N_PER_FONTE);
    EXPECT_EQ(test::CartellaTemp::leggi(log), log_iniziale());  // the log file itself was never written

    test::PrompterFinto prompt;
    prompt.si_no << true;
    BrannocApp app{OpzioniAvvio{false}};
    app._carica_adif_da_path(log);
    ASSERT_EQ(prompt.conta("si_no"), 1);
    EXPECT_EQ(prompt.domande.last().titolo, T("rec_titolo"));
    EXPECT_TRUE(prompt.domande.last().testo.contains(QStringLiteral("%1 QSO").arg(inseriti.size())))
        << prompt.domande.last().testo.toStdString();
    ASSERT_EQ(app.qsos_caricati.size(), 2 + inseriti.size());
    for (int i = 0; i < inseriti.size(); ++i)
        EXPECT_EQ(campi_pieni(*app.qsos_caricati[2 + i]), campi_pieni(*inseriti[i])) << i;
    EXPECT_TRUE(app._log_modificato);

    // Saved: the recovery file has served, and the next opening asks nothing.
    app._scrivi_adif(log, app.qsos_caricati);
    app._area.segna_salvato(log);
    EXPECT_FALSE(QFileInfo::exists(file_recupero(app._cartella_backup(), log)));
    BrannocApp dopo{OpzioniAvvio{false}};
    const int domande = prompt.conta("si_no");
    dopo._carica_adif_da_path(log);
    EXPECT_EQ(prompt.conta("si_no"), domande);
    EXPECT_EQ(dopo.qsos_caricati.size(), 2 + inseriti.size());
}

// No keeps the file, set aside; the log opens as it is on disk.
TEST(Recupero, NoMetteDaParteIlFile) {
    SE_FIGLIO_LOGGA();
    test::CartellaTemp tmp;
    const QString log = tmp.scrivi(QStringLiteral("casa.adi"), log_iniziale());
    const QsoList inseriti = logga_e_uccidi(tmp.path());
    test::PrompterFinto prompt;
    BrannocApp app{OpzioniAvvio{false}};
    const QString file = file_recupero(app._cartella_backup(), log);
    app._carica_adif_da_path(log);  // an empty queue answers No
    EXPECT_EQ(app.qsos_caricati.size(), 2);
    EXPECT_FALSE(app._log_modificato);
    EXPECT_FALSE(QFileInfo::exists(file));
    const QStringList da_parte = QDir(QFileInfo(file).path()).entryList({QFileInfo(file).fileName() + "*"});
    ASSERT_EQ(da_parte.size(), 1);
    EXPECT_EQ(leggi_recupero(QDir(QFileInfo(file).path()).filePath(da_parte[0])).qsos.size(), inseriti.size());
    ASSERT_NE(prompt.ultima("info"), nullptr);
    EXPECT_TRUE(prompt.ultima("info")->testo.contains(da_parte[0]));
}

// At start: a damaged file is set aside and said, another log's QSOs are
// named, those of a log with no file are offered to the open log.
TEST(Recupero, AllAvvio) {
    test::AmbienteFinestra amb;
    BrannocApp& app = amb.app;
    const QString backup = app._cartella_backup();
    const QString altro = amb.tmp.scrivi(QStringLiteral("altro.adi"), log_iniziale());
    ASSERT_TRUE(aggiungi_a_recupero(file_recupero(backup, altro), altro,
                                    {nuovo_qso({{"call", "K1ALT"}, {"qso_date", "20240301"}, {"time_on", "1200"}})}));
    ASSERT_TRUE(aggiungi_a_recupero(file_recupero(backup, QString()), QString(),
                                    {nuovo_qso({{"call", "K1NEW"}, {"qso_date", "20240302"}, {"time_on", "1300"}})}));
    amb.tmp.scrivi(QStringLiteral("prog/Backup/recupero_rotto_00000000.adi"), "rotto");
    const QString casa = amb.tmp.scrivi(QStringLiteral("casa.adi"), log_iniziale());
    app._carica_adif_da_path(casa);
    amb.prompt.si_no << true;
    recuperi_all_avvio(app);
    EXPECT_EQ(test::chiamate(app.qsos_caricati), QStringList({"OLD1", "OLD2", "K1NEW"}));
    // The QSO taken in is now in the open log's own recovery file; the old file has served.
    EXPECT_EQ(test::chiamate(leggi_recupero(file_recupero(backup, casa)).qsos), QStringList({"K1NEW"}));
    EXPECT_FALSE(QFileInfo::exists(file_recupero(backup, QString())));
    // The other log's file waits for that log.
    EXPECT_TRUE(QFileInfo::exists(file_recupero(backup, altro)));
    bool nominato = false, rotto = false;
    for (const test::Domanda& d : amb.prompt.domande) {
        nominato = nominato || (d.tipo == "info" && d.testo.contains(QStringLiteral("altro.adi")));
        rotto = rotto || (d.tipo == "avviso" && d.testo.contains(QStringLiteral("recupero_rotto_00000000.adi")));
    }
    EXPECT_TRUE(nominato);
    EXPECT_TRUE(rotto);
    EXPECT_FALSE(QFileInfo::exists(backup + QStringLiteral("/recupero_rotto_00000000.adi")));
    // Asked once each: a second pass says nothing new.
    const qsizetype n = amb.prompt.domande.size();
    recuperi_all_avvio(app);
    EXPECT_EQ(amb.prompt.domande.size(), n);
    // The other log opened: its QSO is offered there.
    amb.prompt.si_no << true;
    app._carica_adif_da_path(altro);
    EXPECT_EQ(test::chiamate(app.qsos_caricati), QStringList({"OLD1", "OLD2", "K1ALT"}));
}

// Contest QSOs that waited in memory when the program went: at the next start
// they are offered to their contest file, and written there on Yes.
TEST(Recupero, AllAvvioIQsoDiContestTornanoNelLoroFile) {
    test::AmbienteFinestra amb;
    BrannocApp& app = amb.app;
    const QString contest = amb.tmp.path(QStringLiteral("contest_CQWW_IK1ABC.adi"));
    const QStringList cartelle = cartelle_recupero(app._cartella_backup(), cartella_dati());
    ASSERT_TRUE(scrivi_recupero_contest(
        cartelle, contest,
        {nuovo_qso({{"call", "K1CON"}, {"qso_date", "20240301"}, {"time_on", "1200"}, {"band", "20m"}, {"mode", "CW"}})}));
    amb.prompt.si_no << true;
    recuperi_all_avvio(app);
    ASSERT_GE(amb.prompt.conta("si_no"), 1);
    EXPECT_TRUE(amb.prompt.ultima("si_no")->testo.contains(QStringLiteral("contest_CQWW_IK1ABC.adi")));
    EXPECT_EQ(test::chiamate(carica_sessione_contest(contest).sessione), QStringList({"K1CON"}));
    EXPECT_FALSE(QFileInfo::exists(file_recupero_contest(cartelle[0], contest)));
    EXPECT_TRUE(app.qsos_caricati.isEmpty());  // the log is not where they belong
}

// A Logger profile whose official log is not there yet: the QSOs of the new log
// saved into it are on disk, and neither the new log's recovery file nor the
// official log's is left to offer them again.
TEST(Recupero, SalvatoSulLogUfficialeNonResta) {
    test::AmbienteFinestra amb;
    BrannocApp& app = amb.app;
    const QString ufficiale = amb.tmp.path(QStringLiteral("ufficiale.adi"));
    ProfileRecord casa = ProfileRecord::object();
    casa["tipo"] = "Logger";
    casa["log_path"] = ufficiale.toStdString();
    Profili p = Profili::object();
    p["Casa"] = casa;
    ASSERT_TRUE(amb.usa_profili(p, QStringLiteral("Casa")));
    ASSERT_TRUE(app.filepath.isEmpty());  // a new log
    ASSERT_TRUE(app._aggiungi_qso_da_fuori(
        nuovo_qso({{"call", "K1NEW"}, {"qso_date", "20240302"}, {"time_on", "1300"}, {"band", "20m"}, {"mode", "FT8"}})));
    const QString backup = app._cartella_backup();
    ASSERT_TRUE(QFileInfo::exists(file_recupero(backup, QString())));
    amb.prompt.si_no << true;  // onto the official log
    app.salva_adif();
    EXPECT_EQ(test::chiamate(leggi(ufficiale)), QStringList({"K1NEW"}));
    EXPECT_FALSE(app._log_modificato);
    EXPECT_EQ(QDir(backup).entryList({QStringLiteral("recupero_*")}, QDir::Files), QStringList());
}

namespace {

// A WSJT-X QSO that arrives while the recovery question is open, answered No.
struct PrompterConArrivo : test::PrompterFinto {
    BrannocApp* app = nullptr;
    bool chiedi_si_no(QObject* o, const QString& titolo, const QString& testo) override {
        if (app)
            app->_aggiungi_qso_da_fuori(nuovo_qso({{"call", "K1WSJ"}, {"qso_date", "20240305"}, {"time_on", "101500"},
                                                   {"band", "20m"}, {"mode", "FT8"}}));
        return test::PrompterFinto::chiedi_si_no(o, titolo, testo);  // an empty queue: No
    }
};

}  // namespace

// No sets the old QSOs aside; one logged during the question stays in the
// log's recovery file, so a crash after it still offers it.
TEST(Recupero, UnQsoArrivatoDuranteLaDomandaRestaNelGiornale) {
    test::CartellaTemp tmp;
    const QString log = tmp.scrivi(QStringLiteral("casa.adi"), log_iniziale());
    PrompterConArrivo prompt;
    BrannocApp app{OpzioniAvvio{false}};
    const QString file = file_recupero(app._cartella_backup(), log);
    ASSERT_TRUE(aggiungi_a_recupero(
        file, log,
        {nuovo_qso({{"call", "K1OLD"}, {"qso_date", "20240301"}, {"time_on", "1200"}, {"band", "40m"}, {"mode", "CW"}})}));
    prompt.app = &app;
    app._carica_adif_da_path(log);
    ASSERT_EQ(prompt.conta("si_no"), 1);
    EXPECT_EQ(test::chiamate(app.qsos_caricati), QStringList({"OLD1", "OLD2", "K1WSJ"}));
    EXPECT_EQ(test::chiamate(leggi_recupero(file, log).qsos), QStringList({"K1WSJ"}));
    const QStringList da_parte = QDir(QFileInfo(file).path()).entryList({QFileInfo(file).fileName() + ".da_parte*"});
    ASSERT_EQ(da_parte.size(), 1);
    EXPECT_TRUE(test::chiamate(leggi_recupero(QDir(QFileInfo(file).path()).filePath(da_parte[0])).qsos)
                    .contains(QStringLiteral("K1OLD")));
}
