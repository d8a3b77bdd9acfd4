#include "reports/csv_export.h"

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
