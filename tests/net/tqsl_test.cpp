// LoTW upload through tqsl: a fake tqsl script (argv, input file, exit codes,
// time-out, start failure) and Debian's real tqsl under Xvfb without a
// certificate. The input file is gone on every way out; the certificate
// password never reaches a Qt message.
#include "net/tqsl.h"
#include "attendi.h"
#include "messaggi_qt.h"
#include "platform/clock.h"
#include "utils/lavori.h"
#include "xvfb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>


using namespace zok;
using zok::test::MessaggiQt;

namespace {

const QString PASSWORD = QStringLiteral("cert p@ss");

QByteArray leggi(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A fake tqsl in `dir`: records its arguments and a copy of its input file,
// writes `errori` on its error output and `uscita` on its standard output,
// then runs `fine` (e.g. "exit 9" or "exec sleep 30").
QString finto_tqsl(const QString& dir, const QString& fine, const QString& errori = {},
                   const QString& uscita = QStringLiteral("stdout line")) {
    const QString path = dir + QStringLiteral("/tqsl");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(QStringLiteral("#!/bin/sh\n"
                           "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1/argv'\n"
                           "for a in \"$@\"; do last=\"$a\"; done\n"
                           "cp \"$last\" '%1/input.adi'\n"
                           "printf '%2' >&2\n"
                           "printf '%3'\n"
                           "%4\n")
                .arg(dir, errori, uscita, fine)
                .toUtf8());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

QStringList argv_visti(const QString& dir) {
    QStringList righe = QString::fromUtf8(leggi(dir + QStringLiteral("/argv"))).split(QLatin1Char('\n'));
    if (!righe.isEmpty() && righe.last().isEmpty()) righe.removeLast();
    return righe;
}

const QsoList QSOS{nuovo_qso({{"call", "DL1AB"}, {"qso_date", "20261224"}, {"name", "Jörg"}}),
                   nuovo_qso({{"call", "K1A"}, {"programid", "X"}})};

}  // namespace

TEST(Tqsl, ArgomentiFileEUscita) {
    QTemporaryDir dir;
    const QString tqsl = finto_tqsl(dir.path(), QStringLiteral("exit 0"), QStringLiteral("warn 1\\nwarn 2\\n"));
    MessaggiQt messaggi;
    LotwUploader u(QStringLiteral("  \"") + tqsl + QStringLiteral("\"  "), QStringLiteral(" Casa "), PASSWORD);
    u.cartella_temporanea = dir.path();
    const EsitoTqsl e = u.upload(QSOS);
    EXPECT_EQ(e.fallimento, EsitoTqsl::Fallimento::Nessuno) << e.descrizione.toStdString();
    EXPECT_EQ(e.exit_code, 0);
    EXPECT_EQ(e.msg, QStringLiteral("Successo: tutti i QSO sono stati firmati e caricati."));
    EXPECT_EQ(e.stderr_text, QStringLiteral("warn 1\nwarn 2\n"));  // standard output is not in it
    const QStringList argv = argv_visti(dir.path());
    ASSERT_EQ(argv.size(), 10);
    EXPECT_EQ(argv.mid(0, 9), (QStringList{"-d", "-u", "-a", "compliant", "-x", "-l", "Casa", "-p", PASSWORD}));
    EXPECT_EQ(argv[9], u.ultimo_file);
    EXPECT_TRUE(QFileInfo(u.ultimo_file).fileName().startsWith(QStringLiteral("adif_zok_lotw_")));
    EXPECT_TRUE(u.ultimo_file.endsWith(QStringLiteral(".adi")));
    EXPECT_EQ(leggi(dir.path() + QStringLiteral("/input.adi")),
              testo_upload_adif(QSOS).toUtf8());
    EXPECT_FALSE(QFile::exists(u.ultimo_file));
    for (const QString& m : MessaggiQt::visti) EXPECT_FALSE(m.contains(PASSWORD)) << m.toStdString();

    // No password: no "-p".
    LotwUploader senza(tqsl, QStringLiteral("Casa"));
    senza.cartella_temporanea = dir.path();
    senza.upload(QSOS);
    EXPECT_EQ(argv_visti(dir.path()),
              (QStringList{"-d", "-u", "-a", "compliant", "-x", "-l", "Casa", senza.ultimo_file}));
    EXPECT_FALSE(QFile::exists(senza.ultimo_file));
}

TEST(Tqsl, CodiciDiUscita) {
    QTemporaryDir dir;
    struct Caso {
        int codice;
        QString msg;
    };
    for (const Caso& c : {Caso{9, QStringLiteral("Alcuni QSO sono stati processati, altri ignorati perché duplicati o "
                                                 "fuori intervallo date.")},
                          Caso{13, QStringLiteral("Il database dei duplicati di TQSL è bloccato (un'altra istanza di "
                                                  "tqsl è in esecuzione?).")},
                          Caso{20, QStringLiteral("Codice di uscita sconosciuto: 20")}}) {
        LotwUploader u(finto_tqsl(dir.path(), QStringLiteral("exit %1").arg(c.codice), QStringLiteral("E%1").arg(c.codice)),
                       QStringLiteral("Casa"));
        u.cartella_temporanea = dir.path();
        const EsitoTqsl e = u.upload(QSOS);
        EXPECT_EQ(e.exit_code, c.codice);
        EXPECT_EQ(e.msg, c.msg);
        EXPECT_EQ(e.stderr_text, QStringLiteral("E%1").arg(c.codice));
        EXPECT_FALSE(QFile::exists(u.ultimo_file));
    }
    EXPECT_EQ(_TQSL_EXIT_CODES_IT().size(), 14);
}

TEST(Tqsl, TimeOutAvvioEFileTemporaneo) {
    QTemporaryDir dir;
    LotwUploader lento(finto_tqsl(dir.path(), QStringLiteral("exec sleep 30")), QStringLiteral("Casa"), PASSWORD);
    lento.cartella_temporanea = dir.path();
    lento.timeout_ms = 400;
    const EsitoTqsl e = lento.upload(QSOS);
    EXPECT_EQ(e.fallimento, EsitoTqsl::Fallimento::TimeOut);
    EXPECT_FALSE(e.descrizione.isEmpty());
    EXPECT_FALSE(e.descrizione.contains(PASSWORD));
    EXPECT_FALSE(QFile::exists(lento.ultimo_file));

    LotwUploader assente(dir.path() + QStringLiteral("/nessuno/tqsl"), QStringLiteral("Casa"), PASSWORD);
    assente.cartella_temporanea = dir.path();
    const EsitoTqsl a = assente.upload(QSOS);
    EXPECT_EQ(a.fallimento, EsitoTqsl::Fallimento::Avvio);
    EXPECT_TRUE(a.descrizione.startsWith(QStringLiteral("Impossibile avviare tqsl"))) << a.descrizione.toStdString();
    EXPECT_FALSE(a.descrizione.contains(PASSWORD));
    EXPECT_FALSE(QFile::exists(assente.ultimo_file));

    // A temporary folder below a regular file: nothing is started.
    QFile blocco(dir.path() + QStringLiteral("/file"));
    blocco.open(QIODevice::WriteOnly);
    blocco.close();
    LotwUploader senza_file(finto_tqsl(dir.path(), QStringLiteral("exit 0")), QStringLiteral("Casa"));
    senza_file.cartella_temporanea = blocco.fileName() + QStringLiteral("/tmp");
    QFile::remove(dir.path() + QStringLiteral("/argv"));
    EXPECT_EQ(senza_file.upload(QSOS).fallimento, EsitoTqsl::Fallimento::File);
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/argv")));
    QStringList rimasti = QDir(dir.path()).entryList({QStringLiteral("adif_zok_lotw_*")});
    EXPECT_TRUE(rimasti.isEmpty()) << rimasti.join(' ').toStdString();
}

TEST(Tqsl, UnCaricamentoAnnullatoFermaTqslEToglieIlFile) {
    // The window (or the program) closed while tqsl runs in the upload's job.
    QTemporaryDir dir;
    auto u = std::make_shared<LotwUploader>(finto_tqsl(dir.path(), QStringLiteral("exec sleep 30")),
                                            QStringLiteral("Casa"), PASSWORD);
    u->cartella_temporanea = dir.path();
    auto e = std::make_shared<EsitoTqsl>();
    bool finito = false;
    const Lavoro l = in_sottofondo(
        nullptr, [u, e](const ContestoLavoro&) { *e = u->upload(QSOS); }, [] {}, [&] { finito = true; });
    ASSERT_TRUE(test::attendi([&] { return QFile::exists(dir.path() + QStringLiteral("/input.adi")); }));
    l.annulla();
    ASSERT_TRUE(test::attendi([&] { return finito; }, 5000));  // not the 3 minutes of its time-out
    EXPECT_EQ(e->fallimento, EsitoTqsl::Fallimento::Annullato);
    EXPECT_FALSE(QFile::exists(u->ultimo_file));
}

TEST(Tqsl, IFileLasciatiDaUnaCorsaUccisaVannoViaAllAvvio) {
    QTemporaryDir dir;
    const auto crea = [&](const QString& nome, qint64 secondi_fa) {
        const QString path = dir.path() + u'/' + nome;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("<EOH>");
        f.close();
        f.open(QIODevice::ReadWrite);
        f.setFileTime(adesso_utc().addSecs(-secondi_fa), QFileDevice::FileModificationTime);
        f.close();
        return path;
    };
    const QString vecchio = crea(LotwUploader::PREFISSO_FILE + QStringLiteral("k3x9.adi"), 3600);
    const QString in_corso = crea(LotwUploader::PREFISSO_FILE + QStringLiteral("a1b2.adi"), 20);  // another copy's run
    const QString altro = crea(QStringLiteral("mio_log.adi"), 3600);
    const QString simile = crea(LotwUploader::PREFISSO_FILE + QStringLiteral("k3x9.adif"), 3600);
    EXPECT_EQ(rimuovi_file_tqsl_rimasti(dir.path()), 1);
    EXPECT_FALSE(QFile::exists(vecchio));
    EXPECT_TRUE(QFile::exists(in_corso));
    EXPECT_TRUE(QFile::exists(altro));
    EXPECT_TRUE(QFile::exists(simile));
}

TEST(Tqsl, PercorsoTraVirgolette) {
    QTemporaryDir dir;
    const QString tqsl = finto_tqsl(dir.path(), QStringLiteral("exit 0"));
    EXPECT_EQ(LotwUploader::percorso_tqsl(QStringLiteral("  \"") + tqsl + QStringLiteral("\" ")), tqsl);
    EXPECT_TRUE(LotwUploader::tqsl_presente(QStringLiteral("\"") + tqsl + QStringLiteral("\"")));
    EXPECT_FALSE(LotwUploader::tqsl_presente(QStringLiteral("\"") + dir.path() + QStringLiteral("/x\"")));
    EXPECT_FALSE(LotwUploader::tqsl_presente(QStringLiteral("\"\"")));
    EXPECT_FALSE(LotwUploader::tqsl_presente(dir.path()));  // a folder is no program
}

TEST(TqslVero, SenzaCertificato) {
    const QString tqsl = QStandardPaths::findExecutable(QStringLiteral("tqsl"));
    if (tqsl.isEmpty()) GTEST_SKIP() << "tqsl (Debian package trustedqsl) is not installed";
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        GTEST_SKIP() << "Xvfb (Debian package xvfb) is not installed";
    test::Xvfb x;
    ASSERT_FALSE(x.display.isEmpty()) << "Xvfb did not start";
    QTemporaryDir casa;
    test::VariabileAmbiente home("HOME", casa.path());
    test::VariabileAmbiente disp("DISPLAY", x.display);
    test::VariabileAmbiente wayland("WAYLAND_DISPLAY", QString());

    // No station location at all: a syntax error (10).
    LotwUploader u(tqsl, QStringLiteral("Casa"), PASSWORD);
    u.timeout_ms = 60000;
    EsitoTqsl e = u.upload(QSOS);
    ASSERT_EQ(e.fallimento, EsitoTqsl::Fallimento::Nessuno) << e.descrizione.toStdString();
    EXPECT_EQ(e.exit_code, 10) << e.stderr_text.toStdString();
    EXPECT_EQ(e.msg, QStringLiteral("Errore di sintassi nel comando."));
    EXPECT_TRUE(e.stderr_text.contains(QStringLiteral("station location"), Qt::CaseInsensitive))
        << e.stderr_text.toStdString();
    EXPECT_FALSE(QFile::exists(u.ultimo_file));

    // A station location but no callsign certificate: nothing signed (8).
    QDir(casa.path()).mkpath(QStringLiteral(".tqsl"));
    QFile st(casa.path() + QStringLiteral("/.tqsl/station_data"));
    ASSERT_TRUE(st.open(QIODevice::WriteOnly));
    st.write("<?xml version=\"1.0\"?>\n<StationDataFile>\n <StationData name=\"Casa\">\n"
             "  <CALL>IK1ABC</CALL>\n  <DXCC>248</DXCC>\n  <GRIDSQUARE>JN45</GRIDSQUARE>\n"
             " </StationData>\n</StationDataFile>\n");
    st.close();
    e = u.upload(QSOS);
    ASSERT_EQ(e.fallimento, EsitoTqsl::Fallimento::Nessuno) << e.descrizione.toStdString();
    EXPECT_EQ(e.exit_code, 8) << e.stderr_text.toStdString();
    EXPECT_EQ(e.msg, QStringLiteral("Nessun QSO processato: erano tutti duplicati o fuori intervallo date."));
    EXPECT_FALSE(QFile::exists(u.ultimo_file));
}
