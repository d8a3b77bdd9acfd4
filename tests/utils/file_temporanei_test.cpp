// The program's temporary files: one pattern for every writer, and the
// clean-up of those an earlier run left behind (at start and at the first
// write into their folder), including after a real kill -9 in the middle of a
// large save and of an Excel export.
#include "reports/report_settings.h"
#include "reports/xlsx_export.h"
#include "utils/adif.h"
#include "utils/db.h"
#include "utils/scrittura_atomica.h"

#include "temp_dir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zok;
using test::CartellaTemp;

namespace {

QStringList file_in(const QString& cartella) {
    QStringList l = QDir(cartella).entryList(QDir::Files | QDir::Hidden | QDir::System);
    l.sort();
    return l;
}

QStringList temporanei_in(const QString& cartella) {
    QStringList t;
    for (const QString& f : file_in(cartella))
        if (e_file_temporaneo(f)) t << f;
    return t;
}

// A new run of the program starts now: what the earlier one left is older.
void nuovo_avvio() {
    QThread::msleep(20);
    imposta_avvio_programma(QDateTime::currentDateTimeUtc());
}

// Runs `scrivi` over and over in a child process until a temporary file of
// the program shows in `cartella`, then kills the child with SIGKILL. Answers
// whether a temporary file was left behind by the kill.
bool uccidi_durante(const QString& cartella, const std::function<void()>& scrivi) {
    const pid_t figlio = ::fork();
    if (figlio == 0) {
        for (;;) scrivi();
        ::_exit(0);
    }
    if (figlio < 0) return false;
    QElapsedTimer t;
    t.start();
    bool visto = false;
    while (!visto && t.elapsed() < 60000) {
        for (const QString& f : temporanei_in(cartella))
            if (QFileInfo(QDir(cartella).filePath(f)).size() > 0) visto = true;
        if (!visto) QThread::usleep(200);
    }
    ::kill(figlio, SIGKILL);
    int stato = 0;
    ::waitpid(figlio, &stato, 0);
    return visto && !temporanei_in(cartella).isEmpty();
}

void eta_file(const QString& path, const QDateTime& quando) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite)) << path.toStdString();
    ASSERT_TRUE(f.setFileTime(quando, QFileDevice::FileModificationTime)) << path.toStdString();
}

}  // namespace

TEST(FileTemporanei, UnoSchemaPerTuttiIScrittori) {
    struct Caso {
        const char* nome;
        bool temporaneo;
    } casi[] = {
        {".log.adi.zok-tmp-3k9x", true},
        {".log.xlsx.zok-tmp-a1", true},
        {".Casa.sqlite.zok-tmp-copia", true},
        {".Casa.sqlite.zok-tmp-copia-journal", true},
        {"log.adi", false},
        {".log.adi", false},
        {"log.adi.zok-tmp-1", false},
        {".zok-tmp-1", false},
        {".log.xlsx.tmp-0123456789ab", false},  // the Excel export's old name: no longer made
    };
    for (const Caso& c : casi) EXPECT_EQ(e_file_temporaneo(c.nome), c.temporaneo) << c.nome;
    EXPECT_TRUE(e_file_temporaneo(prefisso_temporaneo("log.adi") + "x"));
    EXPECT_TRUE(e_file_temporaneo(QFileInfo(copia_temporanea("/bk/Casa.sqlite")).fileName()));
    CartellaTemp tmp;
    const FileTemporaneoAccanto t(tmp.path("log.xlsx"));
    EXPECT_TRUE(e_file_temporaneo(QFileInfo(t.path()).fileName())) << t.path().toStdString();
    EXPECT_EQ(QFileInfo(t.path()).absolutePath(), QFileInfo(tmp.path()).absoluteFilePath());
}

// Leftovers older than this run go at the first write into their folder (of
// any file) and at the clean-up of a start; newer ones, the one being written
// and other files stay.
TEST(FileTemporanei, AvanziPiuVecchiDellAvvioTolti) {
    struct Caso {
        const char* nome;
        bool per_scrittura;  // removed by a write there, else by the start's clean-up
    } casi[] = {{"scrittura", true}, {"avvio", false}};
    for (const Caso& c : casi) {
        CartellaTemp tmp;
        const QStringList vecchi = {".log.adi.zok-tmp-a", ".log.xlsx.zok-tmp-b", ".Casa.sqlite.zok-tmp-copia",
                                    ".Casa.sqlite.zok-tmp-copia-journal"};
        for (const QString& v : vecchi) tmp.scrivi(v, "mezzo");
        tmp.scrivi("log.adi", "log");
        tmp.scrivi(".nascosto", "mio");
        // A writer that began before the start and is still at work.
        const FileTemporaneoAccanto in_corso(tmp.path("export.xlsx"));
        tmp.scrivi(QFileInfo(in_corso.path()).fileName(), "in scrittura");
        nuovo_avvio();
        tmp.scrivi(".altro.adi.zok-tmp-c", "di questo avvio");
        // File times come from a coarse clock: set them well apart from the start.
        for (const QString& v : vecchi) eta_file(tmp.path(v), avvio_programma().addSecs(-60));
        eta_file(tmp.path(".altro.adi.zok-tmp-c"), avvio_programma().addSecs(1));
        eta_file(in_corso.path(), avvio_programma().addSecs(-60));

        if (c.per_scrittura)
            ASSERT_TRUE(scrivi_file_atomico(tmp.path("impostazioni.json"), "{}")) << c.nome;
        else
            EXPECT_EQ(pulisci_temporanei(tmp.path()), vecchi.size()) << c.nome;
        QStringList attesi = {".altro.adi.zok-tmp-c", ".nascosto", QFileInfo(in_corso.path()).fileName(), "log.adi"};
        if (c.per_scrittura) attesi << "impostazioni.json";
        attesi.sort();
        EXPECT_EQ(file_in(tmp.path()), attesi) << c.nome;
        // Once a run: a later leftover of an older run is not looked for again.
        EXPECT_EQ(pulisci_temporanei(tmp.path()), 0) << c.nome;
    }
    // A folder that is not there (a drive not plugged in) is looked at when it comes.
    CartellaTemp tmp;
    const QString poi = tmp.path("poi");
    nuovo_avvio();
    EXPECT_EQ(pulisci_temporanei(poi), 0);
    ASSERT_TRUE(QDir().mkpath(poi));
    QFile f(poi + "/.x.adi.zok-tmp-1");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.setFileTime(avvio_programma().addSecs(-60), QFileDevice::FileModificationTime));
    f.close();
    EXPECT_EQ(pulisci_temporanei(poi), 1);
}

// A kill -9 in the middle of a large save and of an Excel export leaves a
// temporary file; the next start removes it, and the files written before stay.
TEST(FileTemporanei, KillDuranteSalvataggioEExportPoiAvvio) {
    QsoList qsos;
    for (int i = 0; i < 20000; ++i)
        qsos << nuovo_qso({{"call", QStringLiteral("QA%1AA").arg(i)}, {"qso_date", "20240101"},
                           {"time_on", "1200"}, {"band", "20m"}, {"mode", "CW"}, {"country", "Italy"}});
    const QByteArray grande = adif_bytes(qsos).repeated(40);  // about 40 MB
    const ReportSettings rs;
    struct Caso {
        const char* nome;
        const char* file;
        std::function<void(const QString&)> scrivi;
    } casi[] = {
        {"salvataggio", "log.adi", [&](const QString& p) { scrivi_file_atomico(p, grande); }},
        {"export Excel", "log.xlsx", [&](const QString& p) { scrivi_excel(p, qsos, rs.colonne_scelte(), rs.colori_pdf); }},
    };
    for (const Caso& c : casi) {
        CartellaTemp tmp;
        const QString path = tmp.path(c.file);
        const QByteArray prima = CartellaTemp::leggi(tmp.scrivi(c.file, "versione precedente"));
        ASSERT_TRUE(uccidi_durante(tmp.path(), [&] { c.scrivi(path); })) << c.nome << ": no temporary file to kill";
        nuovo_avvio();
        pulisci_temporanei_in_sottofondo({tmp.path()});
        QElapsedTimer t;
        t.start();
        while (!temporanei_in(tmp.path()).isEmpty() && t.elapsed() < 10000) QThread::msleep(5);
        EXPECT_EQ(temporanei_in(tmp.path()), QStringList()) << c.nome;
        EXPECT_EQ(file_in(tmp.path()), QStringList({QString::fromLatin1(c.file)})) << c.nome;
        // The target is either the old file or a whole new one, never half of one.
        const QByteArray dopo = CartellaTemp::leggi(path);
        if (dopo != prima) {
            if (QByteArray(c.file).endsWith(".adi"))
                EXPECT_EQ(dopo.size(), grande.size()) << c.nome;
            else
                EXPECT_TRUE(dopo.startsWith("PK")) << c.nome;
        }
    }
}
