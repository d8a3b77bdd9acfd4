#include "reports/xlsx_export.h"

#include "temp_dir.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zok;
using json = nlohmann::json;

namespace {

// The workbook as the independent reader sees it.
json leggi_workbook(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(ZOK_TEST_DATA "/../tools/xlsx_dump.py"), path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "python3-openpyxl could not read the workbook (install python3-openpyxl): "
                      << p.readAllStandardError().toStdString();
        return json();
    }
    return json::parse(p.readAllStandardOutput().toStdString());
}

QsoList campione() {
    return {
        nuovo_qso({{"call", "ik1abc"}, {"qso_date", "20240315"}, {"time_on", "123456"}, {"band", "20m"},
                   {"mode", "SSB"}, {"country", "Italy"}, {"cont", "EU"}, {"lotw_qsl_rcvd", "V"}}),
        nuovo_qso({{"call", "iz2x"}, {"band", "40m"}, {"mode", "CW"}, {"country", "Italy"}, {"sat_name", " QO-100 "},
                   {"eqsl_qsl_rcvd", "Y"}}),
        nuovo_qso({{"call", "w1aw"}, {"band", "20m"}, {"mode", "FT8"}, {"country", "Atlantis"},
                   {"name", QString(60, QChar(u'x'))}, {"sat_name", QString(60, QChar(u's'))}}),
        nuovo_qso({{"call", "ja1a"}, {"band", "20m"}, {"mode", "SSB"}, {"country", "Japan"}}),
        nuovo_qso({{"call", "dl1a"}, {"band", "20m"}, {"mode", "CW"}, {"country", "Germany"}}),
        nuovo_qso({{"call", "f1a"}, {"band", "15m"}, {"mode", "CW"}, {"country", "France"}}),
        nuovo_qso({{"call", "bv1a"}, {"band", "20m"}, {"mode", "SSB"}, {"country", "Taiwan"}}),
        nuovo_qso({{"call", "hl1a"}, {"band", "20m"}, {"mode", "SSB"}, {"country", "Republic of Korea"}}),
    };
}

std::string v(const json& d, const char* foglio, const char* cella) {
    const json& c = d["data"][foglio]["cells"][cella]["v"];
    return c.is_string() ? c.get<std::string>() : c.dump();
}

}  // namespace

TEST(XlsxExport, TreFogliLettiDaOpenpyxl) {
    test::CartellaTemp tmp;
    ReportSettings rs;
    rs.flag("NAME")->imposta(true);
    rs.colori_pdf.imposta("primario", "#112233");
    rs.colori_pdf.imposta("riga_pari", "#ddeeff");
    const QString path = tmp.path("log.xlsx");
    QString err;
    ASSERT_TRUE(scrivi_excel(path, campione(), rs.colonne_scelte(), rs.colori_pdf, &err)) << err.toStdString();
    const json d = leggi_workbook(path);
    ASSERT_FALSE(d.is_null());
    EXPECT_EQ(d["sheets"], json({"Log QSO", "Statistiche", "DXCC Lavorati"}));

    // The log: header style, row height, frozen panes, alternate fills, width cap.
    const json& log = d["data"]["Log QSO"];
    EXPECT_EQ(log["freeze"], "A2");
    EXPECT_EQ(log["heights"]["1"], 20.0);
    EXPECT_EQ(v(d, "Log QSO", "A1"), "Data");
    EXPECT_EQ(v(d, "Log QSO", "D1"), "Name");
    EXPECT_EQ(v(d, "Log QSO", "M1"), "SAT");
    EXPECT_EQ(v(d, "Log QSO", "N1"), "Continente");
    const json& h = log["cells"]["A1"];
    EXPECT_EQ(h["fill"], "112233");
    EXPECT_EQ(h["font"], json({"Arial", 10.0, true, "FFFFFF"}));
    EXPECT_EQ(h["border"], json({"thin", "thin", "thin", "thin"}));
    EXPECT_EQ(h["border_color"], "CCCCCC");
    EXPECT_EQ(h["h"], "center");
    EXPECT_EQ(h["vc"], "center");
    EXPECT_EQ(v(d, "Log QSO", "A2"), "15/03/2024");
    EXPECT_EQ(v(d, "Log QSO", "B2"), "12:34");
    EXPECT_EQ(v(d, "Log QSO", "N2"), "EU");
    EXPECT_EQ(log["cells"]["A2"]["fill"], "DDEEFF");
    EXPECT_TRUE(log["cells"]["A3"]["fill"].is_null());
    EXPECT_EQ(log["cells"]["A2"]["font"], json({"Arial", 9.0, false, nullptr}));
    EXPECT_EQ(log["cells"]["C3"]["h"], "center");
    EXPECT_EQ(v(d, "Log QSO", "M3"), "QO-100");
    EXPECT_EQ(v(d, "Log QSO", "E3"), "40M (QO-100)");
    EXPECT_EQ(v(d, "Log QSO", "N4"), "null");  // no continent: blank cell, not "Altri"
    EXPECT_EQ(log["cells"]["C2"]["t"], "str");
    // Widths: header + 4, cell + 2, at most 40 (the reader adds the file's own padding).
    auto larghezza = [&](const char* col) { return log["widths"][col].get<double>(); };
    EXPECT_NEAR(larghezza("M"), 40, 1);    // a 60-character satellite
    EXPECT_NEAR(larghezza("E"), 40, 1);    // and the band that notes it
    EXPECT_NEAR(larghezza("D"), 17, 1);    // the name is cut to 15
    EXPECT_NEAR(larghezza("A"), 12, 1);    // "15/03/2024" + 2
    EXPECT_NEAR(larghezza("N"), 14, 1);    // "Continente" + 4
    EXPECT_GT(larghezza("M"), larghezza("D"));

    // The statistics: four sections, counts largest first, numbers.
    const json& st = d["data"]["Statistiche"];
    EXPECT_NEAR(st["widths"]["A"].get<double>(), 28, 1);
    EXPECT_NEAR(st["widths"]["B"].get<double>(), 18, 1);
    EXPECT_EQ(v(d, "Statistiche", "A1"), "Riepilogo Generale");
    EXPECT_EQ(st["cells"]["A1"]["font"], json({"Arial", 12.0, true, "112233"}));
    EXPECT_EQ(v(d, "Statistiche", "A2"), "Voce");
    EXPECT_EQ(v(d, "Statistiche", "B2"), "Valore");
    EXPECT_EQ(st["cells"]["B2"]["fill"], "112233");
    EXPECT_EQ(v(d, "Statistiche", "A3"), "QSO Totali");
    EXPECT_EQ(st["cells"]["B3"]["v"], 8);
    EXPECT_EQ(st["cells"]["B3"]["t"], "int");
    EXPECT_EQ(st["cells"]["B3"]["h"], "left");
    EXPECT_EQ(st["cells"]["A3"]["fill"], "DDEEFF");
    EXPECT_TRUE(st["cells"]["A4"]["fill"].is_null());
    EXPECT_EQ(v(d, "Statistiche", "A4"), "DXCC Unici");
    EXPECT_EQ(st["cells"]["B4"]["v"], 7);
    EXPECT_EQ(v(d, "Statistiche", "A8"), "Conferme eQSL");
    EXPECT_EQ(st["cells"]["B8"]["v"], 1);
    // Two empty rows, then "QSO per Modo": SSB 4, CW 3, FT8 1.
    EXPECT_EQ(v(d, "Statistiche", "A11"), "QSO per Modo");
    EXPECT_EQ(v(d, "Statistiche", "A13"), "SSB");
    EXPECT_EQ(st["cells"]["B13"]["v"], 4);
    EXPECT_EQ(v(d, "Statistiche", "A14"), "CW");
    EXPECT_EQ(v(d, "Statistiche", "A15"), "FT8");
    EXPECT_EQ(v(d, "Statistiche", "A18"), "QSO per Banda");
    EXPECT_EQ(v(d, "Statistiche", "A20"), "20M");
    EXPECT_EQ(st["cells"]["B20"]["v"], 6);
    EXPECT_EQ(v(d, "Statistiche", "A21"), "40M");  // 40M and 15M both 1: first met first
    EXPECT_EQ(v(d, "Statistiche", "A22"), "15M");
    EXPECT_EQ(v(d, "Statistiche", "A25"), "QSO per Continente");
    EXPECT_EQ(v(d, "Statistiche", "A27"), "EU");
    EXPECT_EQ(st["cells"]["B27"]["v"], 4);
    EXPECT_EQ(v(d, "Statistiche", "A28"), "AS");
    EXPECT_EQ(st["cells"]["B28"]["v"], 3);
    EXPECT_EQ(v(d, "Statistiche", "A29"), "Altri");

    // Worked countries by continent, alphabetical, the fill restarting per continent.
    const json& dx = d["data"]["DXCC Lavorati"];
    EXPECT_EQ(dx["freeze"], "A2");
    EXPECT_EQ(v(d, "DXCC Lavorati", "A1"), "Country / DXCC");
    EXPECT_EQ(v(d, "DXCC Lavorati", "G1"), "eQSL");
    const char* attesi[][2] = {{"FRANCE", "EU"},  {"GERMANY", "EU"},     {"ITALY", "EU"},
                               {"JAPAN", "AS"},   {"REPUBLIC OF KOREA", "AS"}, {"TAIWAN", "AS"},
                               {"ATLANTIS", "Altri"}};
    for (int i = 0; i < 7; ++i) {
        const std::string r = std::to_string(i + 2);
        EXPECT_EQ(v(d, "DXCC Lavorati", ("A" + r).c_str()), attesi[i][0]);
        EXPECT_EQ(v(d, "DXCC Lavorati", ("B" + r).c_str()), attesi[i][1]);
    }
    const bool pieni[] = {true, false, true, true, false, true, true};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(dx["cells"]["C" + std::to_string(i + 2)]["fill"].is_null(), !pieni[i]) << i;
    EXPECT_EQ(v(d, "DXCC Lavorati", "C4"), "2");
    EXPECT_EQ(dx["cells"]["C4"]["t"], "int");
    EXPECT_EQ(v(d, "DXCC Lavorati", "D4"), "20M, 40M");
    EXPECT_EQ(v(d, "DXCC Lavorati", "E4"), "CW, SSB");
    EXPECT_EQ(v(d, "DXCC Lavorati", "F4"), "Y");
    EXPECT_EQ(v(d, "DXCC Lavorati", "G4"), "Y");
    EXPECT_EQ(v(d, "DXCC Lavorati", "F2"), "-");
    EXPECT_EQ(dx["cells"]["A2"]["h"], "left");
    EXPECT_EQ(dx["cells"]["B2"]["h"], "center");
    EXPECT_NEAR(dx["widths"]["D"].get<double>(), 25, 1);
    // Nothing left beside the workbook.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"log.xlsx"});
}

TEST(XlsxExport, ColoriNonValidiPrendonoIlDefault) {
    test::CartellaTemp tmp;
    ReportSettings rs;
    rs.colori_pdf.imposta("primario", "verde");
    rs.colori_pdf.imposta("riga_pari", "#12");
    const QString path = tmp.path("c.xlsx");
    ASSERT_TRUE(scrivi_excel(path, campione(), rs.colonne_scelte(), rs.colori_pdf));
    const json d = leggi_workbook(path);
    EXPECT_EQ(d["data"]["Log QSO"]["cells"]["A1"]["fill"], "1A365D");
    EXPECT_EQ(d["data"]["Log QSO"]["cells"]["A2"]["fill"], "F7FAFC");
}

TEST(XlsxExport, ChiusuraFallitaRiportataSenzaFile) {
    test::CartellaTemp tmp;
    const QString blocco = tmp.scrivi("file_normale", "x");
    ReportSettings rs;
    QString err;
    EXPECT_FALSE(scrivi_excel(blocco + "/sotto/log.xlsx", campione(), rs.colonne_scelte(), rs.colori_pdf, &err));
    EXPECT_FALSE(err.isEmpty());
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"file_normale"});
}

TEST(XlsxExport, SovrascriveUnFileEsistente) {
    test::CartellaTemp tmp;
    const QString path = tmp.scrivi("log.xlsx", "vecchio");
    ReportSettings rs;
    ASSERT_TRUE(scrivi_excel(path, campione(), rs.colonne_scelte(), rs.colori_pdf));
    EXPECT_TRUE(test::CartellaTemp::leggi(path).startsWith("PK"));
    EXPECT_EQ(leggi_workbook(path)["sheets"].size(), 3u);
}

// A disk with no room left, for real: in a child process, a mount namespace
// of its own with a one-page tmpfs. The export fails with the words every
// writer of the program uses, not the library's own step, and leaves nothing.
TEST(XlsxExport, DiscoPienoDiceSpazioEsaurito) {
    test::CartellaTemp tmp;
    const QString cartella = tmp.path("pieno");
    ASSERT_TRUE(QDir().mkpath(cartella));
    const QByteArray c8 = QFile::encodeName(cartella);
    int tubo[2];
    ASSERT_EQ(::pipe(tubo), 0);
    const pid_t figlio = ::fork();
    if (figlio == 0) {
        ::close(tubo[0]);
        auto rispondi = [&](const QByteArray& b) {
            (void)!::write(tubo[1], b.constData(), size_t(b.size()));
            ::_exit(0);
        };
        if (::unshare(CLONE_NEWNS) != 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            rispondi("SKIP:unshare: " + QByteArray(std::strerror(errno)));
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", c8.constData(), "tmpfs", 0, "size=4k") != 0)
            rispondi("SKIP:mount: " + QByteArray(std::strerror(errno)));
        ReportSettings rs;
        QString err;
        const bool ok = scrivi_excel(cartella + "/log.xlsx", campione(), rs.colonne_scelte(), rs.colori_pdf, &err);
        const QStringList resto = QDir(cartella).entryList(QDir::Files | QDir::Hidden);
        rispondi((ok ? "OK:" : "KO:") + err.toUtf8() + "\n" + resto.join(u',').toUtf8());
    }
    ASSERT_GT(figlio, 0);
    ::close(tubo[1]);
    QByteArray risposta;
    char buf[4096];
    for (ssize_t n; (n = ::read(tubo[0], buf, sizeof buf)) > 0;) risposta.append(buf, n);
    ::close(tubo[0]);
    ::waitpid(figlio, nullptr, 0);
    if (risposta.startsWith("SKIP:")) GTEST_SKIP() << risposta.mid(5).toStdString();
    const QList<QByteArray> righe = risposta.split('\n');
    ASSERT_EQ(righe.size(), 2) << risposta.toStdString();
    EXPECT_EQ(righe[0], QString("KO:Impossibile scrivere log.xlsx: spazio su disco esaurito. "
                                "Il file precedente è rimasto com'era.").toUtf8());
    EXPECT_EQ(righe[1], "");  // nothing left on the full disk
}
