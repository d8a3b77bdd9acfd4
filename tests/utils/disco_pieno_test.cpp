// The real thing: a small tmpfs filled to a few levels of free space, then
// every kind of file the program writes is saved onto it. Each file must end
// up holding its old bytes or its new bytes, never anything else, and a
// write reports success exactly when the new bytes are there.
#include "config.h"
#include "support/fake_prompter.h"
#include "support/temp_dir.h"
#include "utils/adif.h"
#include "utils/db.h"
#include "utils/errore.h"
#include "utils/file_log.h"
#include "utils/log_profili.h"
#include "utils/settings.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace zok;
using zok::test::CartellaTemp;

namespace {

bool esegui(const QString& programma, const QStringList& argomenti, QString* uscita = nullptr) {
    QProcess p;
    p.start(programma, argomenti);
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished();
        if (uscita) *uscita = QStringLiteral("timeout");
        return false;
    }
    if (uscita) *uscita = QString::fromLocal8Bit(p.readAllStandardError() + p.readAllStandardOutput()).trimmed();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

qint64 liberi(const QString& cartella) {
    struct statvfs s {};
    if (::statvfs(QFile::encodeName(cartella).constData(), &s) != 0) return -1;
    return qint64(s.f_bavail) * qint64(s.f_frsize);
}

QsoList log_di(int n, const QString& nota) {
    QsoList l;
    for (int i = 0; i < n; ++i)
        l << nuovo_qso({{"call", QStringLiteral("IK%1ABC").arg(i)}, {"qso_date", "20240101"},
                        {"time_on", QStringLiteral("%1").arg(i % 2400, 4, 10, QLatin1Char('0'))},
                        {"band", "20m"}, {"mode", "SSB"}, {"comment", nota + QString::number(i)}});
    return l;
}

// A 2 MiB tmpfs mounted for one test, unmounted after it.
class DiscoPieno : public ::testing::Test {
protected:
    CartellaTemp tmp;
    test::PrompterFinto prompter;
    QString disco;
    bool montato = false;

    void SetUp() override {
        disco = tmp.path(QStringLiteral("disco"));
        QDir().mkpath(disco);
        if (::geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root; this run is not root";
        QString uscita;
        if (!esegui(QStringLiteral("mount"),
                    {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"), QStringLiteral("size=2m"),
                     QStringLiteral("tmpfs"), disco},
                    &uscita))
            GTEST_SKIP() << "mounting a tmpfs was refused here: " << uscita.toStdString();
        montato = true;
    }
    void TearDown() override {
        if (montato) esegui(QStringLiteral("umount"), {QStringLiteral("-l"), disco});
    }

    // Leaves about `kib` KiB free on the disk by growing a filler file.
    void lascia_liberi(qint64 kib) {
        const QByteArray riempi = QFile::encodeName(QDir(disco).filePath(QStringLiteral("riempitivo")));
        ::unlink(riempi.constData());
        const int fd = ::open(riempi.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        const QByteArray blocco(4096, 'z');
        while (liberi(disco) > kib * 1024)
            if (::write(fd, blocco.constData(), size_t(blocco.size())) <= 0) break;
        ::close(fd);
    }

    // One write checked: old or new bytes, success exactly when new.
    void controlla(const char* cosa, qint64 kib, const QString& path, const QByteArray& vecchio,
                   const std::function<bool(QString*)>& scrivi, const std::function<bool()>& e_nuovo,
                   bool con_motivo = true) {
        SCOPED_TRACE(QStringLiteral("%1 con %2 KiB liberi").arg(QLatin1String(cosa)).arg(kib).toStdString());
        // Every file meets the same free space, whatever the writes before it did.
        lascia_liberi(kib);
        QString errore;
        const bool ok = scrivi(&errore);
        const QByteArray ora = CartellaTemp::leggi(path);
        const bool nuovo = e_nuovo();
        EXPECT_TRUE(ora == vecchio || nuovo) << "file of " << ora.size() << " bytes, neither old nor new";
        EXPECT_EQ(ok, nuovo) << errore.toStdString();
        if (!ok && con_motivo) EXPECT_TRUE(errore.contains(QLatin1String("spazio su disco esaurito"))) << errore.toStdString();
    }
};

}  // namespace

TEST_F(DiscoPieno, OgniFileVecchioONuovoAOgniLivelloDiSpazio) {
    const QString log_piccolo = QDir(disco).filePath(QStringLiteral("piccolo.adi"));
    const QString log_medio = QDir(disco).filePath(QStringLiteral("medio.adi"));
    const QString log_grande = QDir(disco).filePath(QStringLiteral("grande.adi"));
    const QString profili = QDir(disco).filePath(QStringLiteral("adif_zok_profili.json"));
    const QString impostazioni = QDir(disco).filePath(QStringLiteral("impostazioni.json"));
    const QString storico = QDir(disco).filePath(QStringLiteral(".brannoc_storico.json"));

    for (const qint64 kib : {0, 4, 8, 12, 16, 40, 200}) {
        // The old state, written with room to spare.
        QDir(disco).remove(QStringLiteral("riempitivo"));
        ASSERT_NO_THROW(scrivi_adif(log_piccolo, log_di(30, QStringLiteral("v"))));
        ASSERT_NO_THROW(scrivi_adif(log_medio, log_di(120, QStringLiteral("v"))));
        ASSERT_NO_THROW(scrivi_adif(log_grande, log_di(3000, QStringLiteral("v"))));
        Profili p_vecchi = Profili::object();
        p_vecchi["Casa"] = {{"nome", "Casa"}, {"callsign", "IK1AAA"}, {"qrz_password", "segreto"}};
        ASSERT_TRUE(salva_profili(profili, p_vecchi));
        ASSERT_TRUE(scrivi_json(impostazioni, {{"backup_dir", "/vecchia"}}).ok);
        ASSERT_TRUE(salva_storico(storico, {QStringLiteral("/a.adi")}));
        const QByteArray v_piccolo = CartellaTemp::leggi(log_piccolo), v_medio = CartellaTemp::leggi(log_medio),
                         v_grande = CartellaTemp::leggi(log_grande), v_profili = CartellaTemp::leggi(profili),
                         v_imp = CartellaTemp::leggi(impostazioni), v_storico = CartellaTemp::leggi(storico);

        auto salva_log = [](const QString& path, const QsoList& q) {
            return [path, q](QString* e) {
                try {
                    scrivi_adif(path, q);
                    return true;
                } catch (const ErroreZok& x) {
                    *e = x.testo();
                    return false;
                }
            };
        };
        // Each new log is larger than the old one, as a log grows.
        const QsoList n_piccolo = log_di(40, QStringLiteral("nuovo")), n_medio = log_di(130, QStringLiteral("nuovo")),
                      n_grande = log_di(3100, QStringLiteral("nuovo"));
        auto e_log = [](const QString& path, const QsoList& q) {
            return [path, q] { return CartellaTemp::leggi(path) == adif_bytes(q); };
        };
        controlla("log piccolo", kib, log_piccolo, v_piccolo, salva_log(log_piccolo, n_piccolo), e_log(log_piccolo, n_piccolo));
        controlla("log medio", kib, log_medio, v_medio, salva_log(log_medio, n_medio), e_log(log_medio, n_medio));
        controlla("log grande", kib, log_grande, v_grande, salva_log(log_grande, n_grande), e_log(log_grande, n_grande));

        Profili p_nuovi = p_vecchi;
        p_nuovi["Casa"]["qth"] = "Città di Castello";
        p_nuovi["Portatile"] = {{"nome", "Portatile"}, {"callsign", "IK1AAA/P"}, {"lotw_password", "altro"}};
        controlla(
            "file dei profili", kib, profili, v_profili, [&](QString* e) { return salva_profili(profili, p_nuovi, e); },
            [&] { return carica_profili(profili) == p_nuovi; });

        const Impostazioni i_nuove = {{"backup_dir", "/nuova/cartella/backup"}, {"altro", "tenuto"}};
        controlla(
            "impostazioni.json", kib, impostazioni, v_imp,
            [&](QString* e) {
                const EsitoScrittura r = scrivi_json(impostazioni, i_nuove);
                *e = r.errore;
                return r.ok;
            },
            [&] { return leggi_json_oggetto(impostazioni).dati == i_nuove; });

        const QStringList s_nuovo = {QStringLiteral("/b.adi"), QStringLiteral("/a.adi")};
        controlla(
            "file recenti", kib, storico, v_storico, [&](QString*) { return salva_storico(storico, s_nuovo); },
            [&] { return carica_storico(storico) == s_nuovo; }, false);  // its failure is not shown

        // Nothing half-written is left on the disk.
        for (const QString& f : QDir(disco).entryList(QDir::Files | QDir::Hidden))
            EXPECT_FALSE(f.contains(QLatin1String("zok-tmp"))) << f.toStdString();
    }
}

TEST_F(DiscoPieno, DiscoSenzaSpazioDaIlMotivoInInglese) {
    const QString p = QDir(disco).filePath(QStringLiteral("log.adi"));
    ASSERT_NO_THROW(scrivi_adif(p, log_di(50, QStringLiteral("v"))));
    const QByteArray vecchio = CartellaTemp::leggi(p);
    lascia_liberi(0);
    imposta_lingua(QStringLiteral("EN"));
    QString testo;
    try {
        scrivi_adif(p, log_di(60, QStringLiteral("n")));
    } catch (const ErroreZok& e) {
        testo = e.testo();
    }
    imposta_lingua(QStringLiteral("IT"));
    EXPECT_TRUE(testo.contains(QLatin1String("disk full"))) << testo.toStdString();
    EXPECT_EQ(CartellaTemp::leggi(p), vecchio);
}

TEST_F(DiscoPieno, CopiaDiSicurezzaSuDiscoPienoLasciaOgniCopiaLeggibile) {
    const QString db = QDir(disco).filePath(QStringLiteral("Casa.sqlite"));
    for (const qint64 kib : {0, 16, 64, 160, 400}) {
        SCOPED_TRACE(kib);
        QDir(disco).remove(QStringLiteral("riempitivo"));
        for (int i = 1; i <= 3; ++i) ASSERT_TRUE(mirror_db(db, log_di(100 * i, QStringLiteral("v"))));
        lascia_liberi(kib);
        const bool ok = mirror_db(db, log_di(1200, QStringLiteral("nuovo")));
        // Once there is room again (a live database needs some just to be
        // read), every listed database and copy reads and holds a whole
        // state: one of the saves, never a mixture.
        QDir(disco).remove(QStringLiteral("riempitivo"));
        for (const VoceBackup& v : elenca_backup(disco)) {
            SCOPED_TRACE(v.nome.toStdString());
            QsoList r;
            ASSERT_NO_THROW(r = leggi_qsos(v.path));
            EXPECT_TRUE(r.size() == 100 || r.size() == 200 || r.size() == 300 || r.size() == 1200) << r.size();
        }
        if (ok) EXPECT_EQ(info_db(db + ".bak1").righe, 1200);
        // And the next copy succeeds.
        EXPECT_TRUE(mirror_db(db, log_di(1300, QStringLiteral("nuovo"))));
        EXPECT_EQ(info_db(db + ".bak1").righe, 1300);
        for (const QString& f : QDir(disco).entryList(QDir::Files | QDir::Hidden))
            EXPECT_FALSE(f.contains(QLatin1String("zok-tmp")) || f.contains(QLatin1String("corrupt")))
                << f.toStdString();
        for (const QString& f : QDir(disco).entryList(QDir::Files | QDir::Hidden))
            if (f != QLatin1String("riempitivo")) QFile::remove(QDir(disco).filePath(f));
    }
}
