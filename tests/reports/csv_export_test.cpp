#include "reports/csv_export.h"
#include "python_ref.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace zok;

TEST(CsvExport, ByteDelFile) {
    ReportSettings rs;
    rs.ordine_campi_pdf = {"CALL", "NAME", "COUNTRY", "LOTW_QSL_RCVD", "QSO_DATE"};
    rs.flag("NAME")->imposta(true);
    const QsoList l = {
        nuovo_qso({{"call", "ik1abc"}, {"name", "Ann;a \"Bee\""}, {"country", "Italy"}, {"lotw_qsl_rcvd", "V"},
                   {"qso_date", "20240315"}, {"sat_name", " AO-91 "}}),
        nuovo_qso({{"call", "w1aw"}, {"name", "line\r\nbreak"}, {"country", "Atlantis"}, {"lotw_qslrdate", "20240101"}}),
        nuovo_qso({{"call", "ja1x"}, {"name", "Jürgen 日本"}, {"country", "x"}, {"cont", "as"}}),
    };
    const QByteArray atteso =
        "\xEF\xBB\xBF"
        "Callsign;Name;Country;LoTW;Data;SAT_NAME;CONT\r\n"
        "IK1ABC;\"Ann;a \"\"Bee\"\"\";ITALY;Y;15/03/2024;AO-91;EU\r\n"
        "W1AW;\"line\r\nbreak\";ATLANTIS;Y;;;\r\n" +
        QString::fromUtf8("JA1X;Jürgen 日本;X;-;;;AS\r\n").toUtf8();
    EXPECT_EQ(csv_log(l, rs.colonne_scelte()), atteso);
}

TEST(CsvExport, CampiTraVirgolette) {
    const std::pair<const char*, const char*> casi[] = {
        {"plain", "plain"}, {"a;b", "\"a;b\""}, {"say \"hi\"", "\"say \"\"hi\"\"\""}, {"a\rb", "\"a\rb\""},
        {"a\nb", "\"a\nb\""}, {"a,b", "a,b"}, {"", ""},
    };
    for (const auto& [in, out] : casi) EXPECT_EQ(campo_csv(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST(CsvExport, NomeBase) {
    const QDate oggi(2024, 3, 5);
    EXPECT_EQ(nome_base_export("", oggi), "ADIF_ZOK_20240305");
    EXPECT_EQ(nome_base_export("/home/op/logs/my.log.adi", oggi), "my.log");
    EXPECT_EQ(nome_base_export("/home/op/logs/senza", oggi), "senza");
    EXPECT_EQ(nome_base_export("/home/op/.nascosto", oggi), ".nascosto");
}

TEST(CsvExport, CelleCheUnFoglioEseguirebbeLettePython) {
    // Each cell as written and as Python's csv module reads it back.
    struct Caso {
        const char* cella;
        const char* letta;
    };
    const Caso casi[] = {
        {"=HYPERLINK(\"http://x.example\";\"clic\")", "'=HYPERLINK(\"http://x.example\";\"clic\")"},
        {"+1+1", "'+1+1"},
        {"-1+2", "'-1+2"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\tcmd", "'\tcmd"},
        {"\r=1", "'\r=1"},
        {"-cmd|' /C calc'!A0", "'-cmd|' /C calc'!A0"},
        {"--", "'--"},
        {"-10", "-10"},
        {"+5", "+5"},
        {"-0.5", "-0.5"},
        {"-1,5", "-1,5"},
        {"+1e3", "+1e3"},
        {"-", "-"},
        {"599", "599"},
        {"IK1ABC", "IK1ABC"},
        {"a=b", "a=b"},
        {"", ""},
    };
    QString riga;
    QJsonArray attese;
    for (const Caso& c : casi) {
        if (!riga.isEmpty()) riga += u';';
        riga += campo_csv(QString::fromUtf8(c.cella));
        attese.append(QString::fromUtf8(c.letta));
        EXPECT_EQ(avvia_formula(QString::fromUtf8(c.cella)), qstrcmp(c.cella, c.letta) != 0) << c.cella;
    }
    const QByteArray file = "\xEF\xBB\xBF" + riga.toUtf8() + "\r\n";
    const auto py = test::esegui_python(
        {QStringLiteral("-c"),
         QStringLiteral("import csv,io,json,sys\n"
                        "t=io.TextIOWrapper(sys.stdin.buffer,encoding='utf-8-sig',newline='')\n"
                        "print(json.dumps(list(csv.reader(t,delimiter=';'))))")},
        file);
    if (!py) GTEST_SKIP() << "/usr/bin/python3 is not available";
    ASSERT_EQ(py->codice, 0) << py->err.toStdString();
    const QJsonArray righe = QJsonDocument::fromJson(py->out).array();
    ASSERT_EQ(righe.size(), 1);
    EXPECT_EQ(righe[0].toArray(), attese);
}

TEST(CsvExport, UnNomeDaUnLookupNonDiventaUnaFormula) {
    ReportSettings rs;
    rs.ordine_campi_pdf = {"CALL", "NAME", "RST_SENT"};
    rs.flag("NAME")->imposta(true);
    rs.flag("RST_SENT")->imposta(true);
    const QsoList l = {nuovo_qso({{"call", "k1abc"}, {"name", "=1+2"}, {"rst_sent", "-10"},
                                  {"sat_name", "+QO-100"}})};
    const QByteArray csv = csv_log(l, rs.colonne_scelte());
    EXPECT_TRUE(csv.contains("\r\nK1ABC;'=1+2;-10;'+QO-100;\r\n")) << csv.toStdString();
}
