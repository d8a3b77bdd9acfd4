// The one atomic writer against a device that fails on purpose: whatever step
// fails, the target keeps its old bytes, the caller gets the reason in words
// and no temporary file is left beside it.
#include "utils/scrittura_atomica.h"

#include "config.h"
#include "support/temp_dir.h"
#include "utils/adif.h"
#include "utils/errore.h"
#include "utils/file_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace zok;
using zok::test::CartellaTemp;

namespace {

enum class Passo { Apri, Scrivi, Sincronizza, Chiudi, Rinomina, SincronizzaCartella };

// The system's steps, with one of them made to fail, and writes that can be
// cut short: at most `pezzo` bytes a call, and `spazio` bytes in all before
// the disk is full.
class PassiGuasti : public PassiFile {
public:
    std::optional<Passo> guasto;
    int codice = EIO;
    qint64 pezzo = -1;
    qint64 spazio = -1;
    bool scrive_zero = false;  // a write that takes nothing and says nothing
    int scritture = 0;

    int apri(const QString& t, const QString& d, int& fd) override {
        return guasto == Passo::Apri ? codice : passi_sistema().apri(t, d, fd);
    }
    int scrivi(int fd, const char* dati, qint64 n, qint64& scritti) override {
        ++scritture;
        if (guasto == Passo::Scrivi) return codice;
        if (scrive_zero) {
            scritti = 0;
            return 0;
        }
        if (pezzo > 0) n = std::min(n, pezzo);
        if (spazio >= 0) {
            if (spazio == 0) return ENOSPC;
            n = std::min(n, spazio);
        }
        const int rc = passi_sistema().scrivi(fd, dati, n, scritti);
        if (spazio >= 0) spazio -= scritti;
        return rc;
    }
    int sincronizza(int fd) override { return guasto == Passo::Sincronizza ? codice : passi_sistema().sincronizza(fd); }
    int chiudi(int fd) override {
        const int rc = passi_sistema().chiudi(fd);
        return guasto == Passo::Chiudi ? codice : rc;
    }
    int rinomina(const QString& da, const QString& a) override {
        return guasto == Passo::Rinomina ? codice : passi_sistema().rinomina(da, a);
    }
    int sincronizza_cartella(const QString& c) override {
        return guasto == Passo::SincronizzaCartella ? codice : passi_sistema().sincronizza_cartella(c);
    }
    int rimuovi(const QString& p) override { return passi_sistema().rimuovi(p); }
};

struct Guasti {
    PassiGuasti passi;
    Guasti() { imposta_passi_file(&passi); }
    ~Guasti() {
        imposta_passi_file(nullptr);
        imposta_lingua(QStringLiteral("IT"));
    }
};

QByteArray leggi(const QString& p) { return CartellaTemp::leggi(p); }

// Every file of the folder, hidden ones included.
QStringList file_in(const QString& cartella) {
    return QDir(cartella).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

QByteArray grande(int n) {
    QByteArray b;
    b.reserve(n);
    for (int i = 0; i < n; ++i) b.append(char('a' + i % 26));
    return b;
}

}  // namespace

TEST(ScritturaAtomica, OgniGuastoLasciaIlFileVecchioEDiceIlPerche) {
    struct Caso {
        const char* nome;
        std::optional<Passo> guasto;
        int codice;
        qint64 pezzo, spazio;
        bool zero;
        const char* motivo;  // in Italian, the default language
    };
    const Caso casi[] = {
        {"disco pieno subito", std::nullopt, 0, -1, 0, false, "spazio su disco esaurito"},
        {"4 KiB liberi, scritture a pezzi", std::nullopt, 0, 1000, 4096, false, "spazio su disco esaurito"},
        {"8 KiB liberi", std::nullopt, 0, -1, 8192, false, "spazio su disco esaurito"},
        {"scrittura che non prende nulla", std::nullopt, 0, -1, -1, true, "spazio su disco esaurito"},
        {"errore di scrittura", Passo::Scrivi, EIO, -1, -1, false, "errore di lettura o scrittura del disco"},
        {"quota superata", Passo::Scrivi, EDQUOT, -1, -1, false, "quota del disco superata"},
        {"sync fallita", Passo::Sincronizza, EIO, -1, -1, false, "errore di lettura o scrittura del disco"},
        {"svuotamento alla chiusura fallito", Passo::Chiudi, ENOSPC, -1, -1, false, "spazio su disco esaurito"},
        {"rinomina fallita", Passo::Rinomina, EACCES, -1, -1, false, "permesso negato"},
        {"disco in sola lettura", Passo::Apri, EROFS, -1, -1, false, "il disco è in sola lettura"},
        {"errore sconosciuto", Passo::Scrivi, EXDEV, -1, -1, false, "errore di sistema"},
    };
    const QByteArray vecchio = "contenuto vecchio, da non perdere\n";
    const QByteArray nuovo = grande(20000);
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        CartellaTemp tmp;
        const QString p = tmp.scrivi(QStringLiteral("log.adi"), vecchio);
        const QString nuovo_file = tmp.path(QStringLiteral("nuovo.adi"));
        Guasti g;
        g.passi.guasto = c.guasto;
        g.passi.codice = c.codice;
        g.passi.pezzo = c.pezzo;
        g.passi.spazio = c.spazio;
        g.passi.scrive_zero = c.zero;
        QString errore;
        EXPECT_FALSE(scrivi_file_atomico(p, nuovo, &errore));
        EXPECT_EQ(leggi(p), vecchio);
        EXPECT_TRUE(errore.contains(QString::fromUtf8(c.motivo))) << errore.toStdString();
        EXPECT_TRUE(errore.contains(QLatin1String("log.adi"))) << errore.toStdString();
        // A target that did not exist is not created.
        g.passi.spazio = c.spazio;
        EXPECT_FALSE(scrivi_file_atomico(nuovo_file, nuovo));
        EXPECT_FALSE(QFileInfo::exists(nuovo_file));
        EXPECT_EQ(file_in(tmp.path()), QStringList({"log.adi"}));
        EXPECT_LT(g.passi.scritture, 100);  // never loops on a write that takes nothing
    }
}

TEST(ScritturaAtomica, IlMotivoNellaLinguaDellInterfaccia) {
    CartellaTemp tmp;
    const QString p = tmp.scrivi(QStringLiteral("impostazioni.json"), "{}");
    Guasti g;
    g.passi.spazio = 0;
    imposta_lingua(QStringLiteral("EN"));
    QString errore;
    EXPECT_FALSE(scrivi_file_atomico(p, "{\"a\": 1}", &errore));
    EXPECT_TRUE(errore.contains(QLatin1String("disk full"))) << errore.toStdString();
    EXPECT_FALSE(errore.contains(QLatin1String("Unknown error")));
}

TEST(ScritturaAtomica, ScrittureCorteVengonoCompletate) {
    CartellaTemp tmp;
    const QString p = tmp.scrivi(QStringLiteral("log.adi"), "vecchio");
    Guasti g;
    g.passi.pezzo = 7;
    const QByteArray nuovo = grande(5000);
    QString errore;
    ASSERT_TRUE(scrivi_file_atomico(p, nuovo, &errore)) << errore.toStdString();
    EXPECT_EQ(leggi(p), nuovo);
    EXPECT_EQ(file_in(tmp.path()), QStringList({"log.adi"}));
}

TEST(ScritturaAtomica, SyncDellaCartellaFallitaLasciaIlNuovoEAvvisa) {
    CartellaTemp tmp;
    const QString p = tmp.scrivi(QStringLiteral("log.adi"), "vecchio");
    Guasti g;
    g.passi.guasto = Passo::SincronizzaCartella;
    QString errore;
    // The rename has happened: the file holds the new bytes, but the operator
    // learns that they may not survive a power loss.
    EXPECT_FALSE(scrivi_file_atomico(p, "nuovo", &errore));
    EXPECT_EQ(leggi(p), "nuovo");
    EXPECT_TRUE(errore.contains(QLatin1String("errore di lettura o scrittura del disco"))) << errore.toStdString();
    EXPECT_EQ(file_in(tmp.path()), QStringList({"log.adi"}));
}

TEST(ScritturaAtomica, OgniScrittoreDelProgrammaPassaDiQui) {
    // The log writer, the recent-files history and the post-open flag all
    // fail cleanly on a full disk and keep their old files.
    CartellaTemp tmp;
    const QString log = tmp.scrivi(QStringLiteral("log.adi"), "vecchio log");
    const QString storico = tmp.scrivi(QStringLiteral("storico.json"), "[\"/a\"]");
    const QString flag = tmp.scrivi(QStringLiteral("flag.json"), "{\"controllo_post_apertura\": true}");
    Guasti g;
    g.passi.spazio = 0;
    try {
        scrivi_adif(log, {nuovo_qso({{"call", "IK1AAA"}})});
        ADD_FAILURE() << "no error";
    } catch (const ErroreZok& e) {
        EXPECT_TRUE(e.testo().contains(QLatin1String("spazio su disco esaurito"))) << e.testo().toStdString();
    }
    EXPECT_FALSE(salva_storico(storico, {QStringLiteral("/b")}));
    EXPECT_FALSE(salva_flag_apertura(flag, false));
    EXPECT_EQ(leggi(log), "vecchio log");
    EXPECT_EQ(leggi(storico), "[\"/a\"]");
    EXPECT_EQ(leggi(flag), "{\"controllo_post_apertura\": true}");
    EXPECT_EQ(file_in(tmp.path()).size(), 3);
}

TEST(ScritturaAtomica, AvanziDiUnaScritturaInterrottaVengonoTolti) {
    CartellaTemp tmp;
    const QString p = tmp.scrivi(QStringLiteral("log.adi"), "vecchio");
    // What a kill in the middle of a write leaves.
    tmp.scrivi(prefisso_temporaneo(QStringLiteral("log.adi")) + QStringLiteral("abc"), "mez");
    tmp.scrivi(QStringLiteral("altro.adi"), "x");
    ASSERT_TRUE(scrivi_file_atomico(p, "nuovo"));
    EXPECT_EQ(file_in(tmp.path()), QStringList({"altro.adi", "log.adi"}));

    // Names are compared as they are, not as patterns: the leftover of
    // "l[o]g.adi" goes, another log's temporary file stays.
    const QString strano = tmp.scrivi(QStringLiteral("l[o]g.adi"), "v");
    tmp.scrivi(prefisso_temporaneo(QStringLiteral("l[o]g.adi")) + QStringLiteral("x"), "m");
    tmp.scrivi(prefisso_temporaneo(QStringLiteral("log.adi")) + QStringLiteral("y"), "m");
    ASSERT_TRUE(scrivi_file_atomico(strano, "nuovo"));
    EXPECT_EQ(file_in(tmp.path()), QStringList({".log.adi.zok-tmp-y", "altro.adi", "l[o]g.adi", "log.adi"}));
}

TEST(ScritturaAtomica, PermessiLinkECartelle) {
    CartellaTemp tmp;
    const QString p = tmp.scrivi(QStringLiteral("profili.json"), "{}");
    QFile::setPermissions(p, QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(scrivi_file_atomico(p, "{\"a\": 1}"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(p).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A link is followed: the file it points to is replaced, the link stays.
    const QString vero = tmp.scrivi(QStringLiteral("vero.adi"), "vecchio");
    const QString link = tmp.path(QStringLiteral("link.adi"));
    ASSERT_TRUE(QFile::link(vero, link));
    ASSERT_TRUE(scrivi_file_atomico(link, "nuovo"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(leggi(vero), "nuovo");

    // A folder in the target's place is never replaced.
    QDir().mkpath(tmp.path(QStringLiteral("cartella.adi")));
    QString errore;
    EXPECT_FALSE(scrivi_file_atomico(tmp.path(QStringLiteral("cartella.adi")), "x", &errore));
    EXPECT_TRUE(errore.contains(QStringLiteral("al suo posto c'è una cartella"))) << errore.toStdString();
}
