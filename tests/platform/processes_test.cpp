// The process runner against real scripts, the Windows command-line quoting,
// and the Win32 layer files checked with the cross compiler.
#include "platform/processes.h"
#include "platform/registry.h"
#include "platform/com.h"
#include "platform/sistema.h"
#include "platform/win32/processes_win32.h"

#include "attendi.h"
#include "temp_dir.h"
#include "utils/lavori.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

using namespace zok;

namespace {

QString script(const test::CartellaTemp& t, const QString& nome, const QByteArray& corpo) {
    const QString p = t.scrivi(nome, "#!/bin/sh\n" + corpo);
    QFile::setPermissions(p, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return p;
}

}  // namespace

#ifndef Q_OS_WIN

TEST(Processi, CatturaLUscitaEPassaGliArgomentiComeSono) {
    test::CartellaTemp t;
    const QString s = script(t, "elenco.sh", "printf 'OmniRig.exe   4242 Console\\n'\nprintf '[%s]' \"$@\"\nexit 3\n");
    const EsitoProcesso r = processi_di_sistema().esegui(
        s, {QStringLiteral("/FI"), QStringLiteral("IMAGENAME eq OmniRig.exe"), QStringLiteral("; touch $HOME/x `id`")}, 5000);
    EXPECT_TRUE(r.avviato);
    EXPECT_TRUE(r.concluso);
    EXPECT_EQ(r.codice, 3);
    EXPECT_EQ(r.uscita, "OmniRig.exe   4242 Console\n[/FI][IMAGENAME eq OmniRig.exe][; touch $HOME/x `id`]");
}

TEST(Processi, UnProgrammaMuto) {
    test::CartellaTemp t;
    const QString s = script(t, "muto.sh", "exit 0\n");
    const EsitoProcesso r = processi_di_sistema().esegui(s, {}, 5000);
    EXPECT_TRUE(r.concluso);
    EXPECT_EQ(r.codice, 0);
    EXPECT_TRUE(r.uscita.isEmpty());
}

TEST(Processi, UnLavoroAnnullatoFermaIlProgrammaSubito) {
    // A window closed (or the program closing) while a program runs in its job.
    test::CartellaTemp t;
    const QString segno = t.path("ancora_vivo");
    const QString s = script(t, "lento.sh", "sleep 5\ntouch '" + segno.toUtf8() + "'\n");
    auto r = std::make_shared<EsitoProcesso>();
    bool consegnato = false, finito = false;
    const Lavoro l = in_sottofondo(
        nullptr, [r, s](const ContestoLavoro&) { *r = processi_di_sistema().esegui(s, {}, 60000); },
        [&] { consegnato = true; }, [&] { finito = true; });
    QThread::msleep(100);
    l.annulla();
    // Well within the minute of its time-out.
    ASSERT_TRUE(test::attendi([&] { return finito; }, 4000));
    EXPECT_FALSE(consegnato);
    EXPECT_TRUE(r->avviato);
    EXPECT_FALSE(r->concluso);
    QThread::msleep(300);
    EXPECT_FALSE(QFile::exists(segno));
}

TEST(Processi, OltreIlTempoVieneFermato) {
    test::CartellaTemp t;
    const QString segno = t.path("ancora_vivo");
    const QString s = script(t, "lento.sh", "echo inizio\nsleep 3\ntouch '" + segno.toUtf8() + "'\n");
    QElapsedTimer orologio;
    orologio.start();
    const EsitoProcesso r = processi_di_sistema().esegui(s, {}, 300);
    EXPECT_TRUE(r.avviato);
    EXPECT_FALSE(r.concluso);
    EXPECT_LT(orologio.elapsed(), 2500);  // it did not wait for the script
    EXPECT_FALSE(QFile::exists(segno));
}

TEST(Processi, ProgrammaInesistente) {
    const EsitoProcesso r = processi_di_sistema().esegui(QStringLiteral("/nonexistent/tasklist"), {}, 1000);
    EXPECT_FALSE(r.avviato);
    EXPECT_FALSE(r.concluso);
    EXPECT_FALSE(r.errore.isEmpty());
}

TEST(Processi, AvvioStaccatoNellaSuaCartella) {
    test::CartellaTemp t;
    QDir().mkpath(t.path("prog"));
    const QString esito = t.path("cartella.txt");
    const QString s = script(t, "prog/avvio.sh", "pwd > '" + esito.toUtf8() + ".tmp' && mv '" + esito.toUtf8() + ".tmp' '" +
                                                     esito.toUtf8() + "'\n");
    ASSERT_TRUE(processi_di_sistema().avvia(s, {}, t.path("prog")));
    QElapsedTimer orologio;
    orologio.start();
    while (!QFile::exists(esito) && orologio.elapsed() < 5000) QThread::msleep(10);
    EXPECT_EQ(test::CartellaTemp::leggi(esito).trimmed(), QDir(t.path("prog")).canonicalPath().toUtf8());
    EXPECT_FALSE(processi_di_sistema().avvia(QStringLiteral("/nonexistent/OmniRig.exe"), {}, t.path()));
}

TEST(PiattaformaWindows, QuiNonCeNulla) {
    EXPECT_FALSE(client_com_di_sistema().disponibile());
    EXPECT_FALSE(client_com_di_sistema().crea(QStringLiteral("OmniRig.OmniRigX")).ok);
    EXPECT_FALSE(registro_di_sistema().valore_predefinito_classes_root(QStringLiteral("OmniRig.OmniRigX\\CLSID")));
}

#endif

TEST(FileDiSistema, ElencaLeggeENonElencaCioCheNonCe) {
    test::CartellaTemp t;
    QDir().mkpath(t.path("d/Rigs"));
    t.scrivi("d/a.ini", "Rig1=X.ini");
    const FileSistema& fs = file_di_sistema();
    EXPECT_TRUE(fs.esiste_file(t.path("d/a.ini")));
    EXPECT_FALSE(fs.esiste_file(t.path("d/Rigs")));
    EXPECT_TRUE(fs.esiste_cartella(t.path("d/Rigs")));
    EXPECT_EQ(fs.leggi(t.path("d/a.ini")), QByteArray("Rig1=X.ini"));
    EXPECT_FALSE(fs.leggi(t.path("d/manca.ini")));
    ElencoCartella e = fs.elenca(t.path("d"));
    ASSERT_TRUE(e.ok);
    e.nomi.sort();
    EXPECT_EQ(e.nomi, (QStringList{"Rigs", "a.ini"}));
    // A path below a regular file cannot be listed (root ignores permissions).
    const ElencoCartella no = fs.elenca(t.path("d/a.ini/sotto"));
    EXPECT_FALSE(no.ok);
    EXPECT_FALSE(no.errore.isEmpty());
}

TEST(RigaDiComando, OgniArgomentoTornaComEra) {
    struct Caso {
        std::vector<std::wstring> argomenti;
        std::wstring atteso;
    };
    const std::vector<Caso> casi = {
        {{L"/FI", L"IMAGENAME eq OmniRig.exe"}, L"\"tasklist\" /FI \"IMAGENAME eq OmniRig.exe\""},
        {{L"/IM", L"OmniRig.exe", L"/F"}, L"\"tasklist\" /IM OmniRig.exe /F"},
        {{L""}, L"\"tasklist\" \"\""},
        {{L"a\"b"}, L"\"tasklist\" \"a\\\"b\""},
        {{L"C:\\Program Files\\"}, L"\"tasklist\" \"C:\\Program Files\\\\\""},
        {{L"x\\\\\"y"}, L"\"tasklist\" \"x\\\\\\\\\\\"y\""},
        {{L"C:\\a\\b"}, L"\"tasklist\" C:\\a\\b"},
    };
    for (const Caso& c : casi) EXPECT_EQ(win32::riga_di_comando(L"tasklist", c.argomenti), c.atteso);
}

namespace {

// One source checked with the cross compiler: its messages when it fails.
struct Compilazione {
    bool ok = false;
    QString messaggi;
};
Compilazione compila_per_windows(const QString& compilatore, const QStringList& opzioni, const QString& file) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(compilatore, QStringList{QStringLiteral("-std=c++20"), QStringLiteral("-fsyntax-only"), QStringLiteral("-Wall"),
                                     QStringLiteral("-Wextra"), QStringLiteral("-Werror"), QStringLiteral("-DUNICODE"),
                                     QStringLiteral("-D_UNICODE")} +
                             opzioni + QStringList{file});
    Compilazione c;
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished(3000);
        c.messaggi = QStringLiteral("time-out");
        return c;
    }
    c.messaggi = QString::fromLocal8Bit(p.readAll());
    c.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return c;
}

QString compilatore_windows() { return QStandardPaths::findExecutable(QStringLiteral("x86_64-w64-mingw32-g++")); }
QString cartella_src() { return QDir(QStringLiteral(ZOK_TEST_DATA "/../../src")).canonicalPath(); }

}  // namespace

// The Win32 layer is built only on Windows; here the cross compiler checks it.
TEST(StratoWin32, SiCompilaPerWindows) {
    const QString compilatore = compilatore_windows();
    if (compilatore.isEmpty()) GTEST_SKIP() << "x86_64-w64-mingw32-g++ is not installed (g++-mingw-w64-x86-64)";
    const QString src = cartella_src();
    const QStringList file = QDir(src + QStringLiteral("/platform/win32")).entryList({QStringLiteral("*.cpp")}, QDir::Files);
    ASSERT_GE(file.size(), 3);
    for (const QString& f : file) {
        SCOPED_TRACE(f.toStdString());
        const Compilazione c =
            compila_per_windows(compilatore, {QStringLiteral("-I") + src}, src + QStringLiteral("/platform/win32/") + f);
        EXPECT_TRUE(c.ok) << c.messaggi.toStdString();
    }
}

// The Windows branches of the layers the OmniRig source stands on (COM, the
// process tools, the registry), of the source itself and of the credential
// protection, against Qt's own
// headers, as the Windows build compiles them (Debian's mingw has no
// std::mutex: Qt's locks serve there).
TEST(StratoWin32, IRamiWindowsDegliStratiEDiOmniRig) {
    const QString compilatore = compilatore_windows();
    if (compilatore.isEmpty()) GTEST_SKIP() << "x86_64-w64-mingw32-g++ is not installed (g++-mingw-w64-x86-64)";
    const QString qt = QLibraryInfo::path(QLibraryInfo::HeadersPath);
    if (!QFileInfo::exists(qt + QStringLiteral("/QtCore/qglobal.h"))) GTEST_SKIP() << "Qt's headers are not installed";
    const QString src = cartella_src();
    const QStringList opzioni = {QStringLiteral("-DQT_NO_KEYWORDS"), QStringLiteral("-DNOMINMAX"),
                                 QStringLiteral("-I") + src,          QStringLiteral("-isystem"),
                                 qt,                                  QStringLiteral("-isystem"),
                                 qt + QStringLiteral("/QtCore")};
    // Qt's headers take the cross compiler for Windows: the branches are the Windows ones.
    test::CartellaTemp t;
    const QString prova = t.scrivi(QStringLiteral("prova.cpp"), "#include <QtGlobal>\n#ifndef Q_OS_WIN\n#error no Q_OS_WIN\n#endif\n");
    const Compilazione c = compila_per_windows(compilatore, opzioni, prova);
    ASSERT_TRUE(c.ok) << c.messaggi.toStdString();
    for (const char* f : {"platform/com.cpp", "platform/processes.cpp", "platform/registry.cpp", "radio/omnirig.cpp",
                          "platform/data_protection.cpp"}) {
        SCOPED_TRACE(f);
        const Compilazione r = compila_per_windows(compilatore, opzioni, src + u'/' + QString::fromLatin1(f));
        EXPECT_TRUE(r.ok) << r.messaggi.toStdString();
    }
}
