// The safety copy under stress: a real kill -9 at every step of the rotation,
// then a restore from every copy; damaged and foreign databases in the backup
// folder set aside, untouched, before a fresh copy is made.
#include "support/temp_dir.h"
#include "utils/db.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "qso_util.h"

using namespace zok;
using zok::test::CartellaTemp;

namespace {

QsoList log_di(int n) {
    QsoList l;
    for (int i = 0; i < n; ++i)
        l << nuovo_qso({{"call", QStringLiteral("K%1").arg(i)}, {"qso_date", "20240101"},
                        {"time_on", QStringLiteral("%1").arg(i % 2400, 4, 10, QLatin1Char('0'))},
                        {"band", "20m"}, {"mode", "SSB"}, {"comment", QStringLiteral("stato %1").arg(n)}});
    return l;
}

// Runs one copy in a child process that is killed with SIGKILL at `passo`.
// True when the child really died there.
bool copia_uccisa_a(const QString& db, const QsoList& log, const QString& passo) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        imposta_punti_rotazione([passo](const QString& p) {
            if (p == passo) ::raise(SIGKILL);
        });
        mirror_db(db, log);
        ::_exit(0);
    }
    int stato = 0;
    ::waitpid(pid, &stato, 0);
    return WIFSIGNALED(stato) && WTERMSIG(stato) == SIGKILL;
}

// Every database and copy the restore window lists reads, and holds one of
// the states saved so far (a log of `n` QSOs for n in 1..ultimo).
void ogni_copia_si_ripristina(const QString& cartella, int ultimo) {
    const QList<VoceBackup> elenco = elenca_backup(cartella);
    ASSERT_FALSE(elenco.isEmpty());
    for (const VoceBackup& v : elenco) {
        SCOPED_TRACE(v.nome.toStdString());
        EXPECT_FALSE(v.nome.contains(QLatin1String("zok-tmp")));
        QsoList r;
        ASSERT_NO_THROW(r = leggi_qsos(v.path));
        ASSERT_GE(r.size(), 1);
        ASSERT_LE(r.size(), ultimo);
        EXPECT_EQ(test::chiamate(r), test::chiamate(log_di(int(r.size()))));
        EXPECT_EQ(r[0]->get(u"comment"), QStringLiteral("stato %1").arg(r.size()));
    }
}

}  // namespace

TEST(CopiaSicurezza, KillAOgniPassoDellaRotazioneLasciaOgniCopiaLeggibile) {
    const QStringList passi = {"copia_in_corso", "copia_completa", "ruotata_5", "ruotata_4",
                               "ruotata_3",      "ruotata_2",      "rinominata"};
    for (const QString& passo : passi) {
        SCOPED_TRACE(passo.toStdString());
        CartellaTemp tmp;
        const QString db = tmp.path(QStringLiteral("Casa.sqlite"));
        for (int i = 1; i <= 5; ++i) ASSERT_TRUE(mirror_db(db, log_di(i)));

        ASSERT_TRUE(copia_uccisa_a(db, log_di(6), passo)) << "the child did not reach the step";
        ogni_copia_si_ripristina(tmp.path(), 6);
        EXPECT_EQ(info_db(db).righe, 6);  // the live database was written before the rotation

        // The next copy clears what the kill left and rotates as usual.
        ASSERT_TRUE(mirror_db(db, log_di(7)));
        EXPECT_FALSE(QFileInfo::exists(copia_temporanea(db)));
        ogni_copia_si_ripristina(tmp.path(), 7);
        EXPECT_EQ(info_db(db + ".bak1").righe, 7);
        for (const QString& f : QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden))
            EXPECT_FALSE(f.contains(QLatin1String("zok-tmp"))) << f.toStdString();
    }
}

TEST(CopiaSicurezza, DatabaseDanneggiatoOEstraneoMessoDaParteIntatto) {
    struct Caso {
        const char* nome;
        std::function<void(const QString&)> prepara;
        StatoDb stato;
    };
    const Caso casi[] = {
        {"non un database",
         [](const QString& p) {
             QFile f(p);
             f.open(QIODevice::WriteOnly);
             f.write(QByteArray(9000, 'x'));
         },
         StatoDb::Danneggiato},
        {"intestazione rovinata",
         [](const QString& p) {
             mirror_db(p, log_di(50));
             QFile::remove(p + ".bak1");
             QFile f(p);
             f.open(QIODevice::ReadWrite);
             f.seek(0);
             f.write(QByteArray(100, '\xff'));
         },
         StatoDb::Danneggiato},
        {"schema estraneo",
         [](const QString& p) {
             Connessione c = Connessione::scrittura(p);
             c.esegui("CREATE TABLE contatti (nome TEXT); INSERT INTO contatti VALUES ('Mario');");
         },
         StatoDb::Estraneo},
        {"tabella qso di un altro programma",
         [](const QString& p) {
             Connessione c = Connessione::scrittura(p);
             c.esegui("CREATE TABLE qso (call TEXT, note TEXT); INSERT INTO qso VALUES ('K1A', 'mia');");
         },
         StatoDb::Estraneo},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        CartellaTemp tmp;
        const QString db = tmp.path(QStringLiteral("Casa.sqlite"));
        c.prepara(db);
        const QByteArray prima = CartellaTemp::leggi(db);
        EXPECT_EQ(stato_db(db), c.stato);
        if (c.stato == StatoDb::Estraneo) {
            // Even opened directly, the store changes nothing in it.
            try {
                LogDB tentato(db);
                ADD_FAILURE() << "opened a foreign database";
            } catch (const ErroreSqlite& e) {
                EXPECT_EQ(e.codice(), ErroreSqlite::ESTRANEO);
            }
            EXPECT_EQ(CartellaTemp::leggi(db), prima);
        }

        QString da_parte;
        ASSERT_TRUE(mirror_db(db, log_di(3), &da_parte));
        ASSERT_FALSE(da_parte.isEmpty());
        EXPECT_TRUE(QFileInfo(da_parte).fileName().startsWith(QLatin1String("Casa.sqlite.corrupt-")));
        EXPECT_EQ(CartellaTemp::leggi(da_parte), prima);  // byte for byte: no WAL switch, no table added
        EXPECT_EQ(stato_db(db), StatoDb::Nostro);
        EXPECT_EQ(info_db(db).righe, 3);
        EXPECT_EQ(info_db(db + ".bak1").righe, 3);

        // Said once: the next copy finds its own database.
        QString ancora;
        ASSERT_TRUE(mirror_db(db, log_di(4), &ancora));
        EXPECT_TRUE(ancora.isEmpty());
    }
}

TEST(CopiaSicurezza, DannoTrovatoSoloScrivendoPortaAUnaCopiaNuova) {
    CartellaTemp tmp;
    const QString db = tmp.path(QStringLiteral("Casa.sqlite"));
    ASSERT_TRUE(mirror_db(db, log_di(2000)));
    {
        // The schema on the first page reads; the pages of the rows do not.
        QFile f(db);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const qint64 n = f.size();
        for (qint64 o = 16384 * 2; o + 4096 <= n; o += 16384) {
            f.seek(o);
            f.write(QByteArray(4096, '\x5a'));
        }
    }
    QString da_parte;
    ASSERT_TRUE(mirror_db(db, log_di(5), &da_parte));
    EXPECT_FALSE(da_parte.isEmpty());
    EXPECT_EQ(info_db(db).righe, 5);
    EXPECT_EQ(test::chiamate(leggi_qsos(db + ".bak1")), test::chiamate(log_di(5)));
    Connessione c = Connessione::sola_lettura(db);
    Istruzione s = c.prepara(QStringLiteral("PRAGMA integrity_check"));
    ASSERT_TRUE(s.passo());
    EXPECT_EQ(s.testo(0), QStringLiteral("ok"));
}

TEST(CopiaSicurezza, CartellaIlleggibileNonVieneMessaDaParte) {
    CartellaTemp tmp;
    const QString db = tmp.path(QStringLiteral("Casa.sqlite"));
    QDir().mkpath(db);  // a folder in the database's place
    QString da_parte;
    EXPECT_FALSE(mirror_db(db, log_di(2), &da_parte));
    EXPECT_TRUE(da_parte.isEmpty());
    EXPECT_TRUE(QFileInfo(db).isDir());
}
