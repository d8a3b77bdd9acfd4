#include "awards/awards.h"

#include <gtest/gtest.h>

using namespace zok;

namespace {

struct Caso {
    std::initializer_list<std::pair<QString, QString>> campi;
    const char* id;     // nullptr: the QSO does not count
    const char* label;  // nullptr: same as the id
};

void controlla(const char* award, std::initializer_list<Caso> casi) {
    const KeyFn fn = _KEYFN.value(award);
    ASSERT_TRUE(fn) << award;
    int n = 0;
    for (const Caso& c : casi) {
        SCOPED_TRACE(std::string(award) + " case " + std::to_string(n++));
        const QsoRecord q(c.campi);
        const std::optional<AwardKey> k = fn(q, FieldReader{});
        if (!c.id) {
            EXPECT_FALSE(k.has_value()) << k->id.toStdString();
            continue;
        }
        ASSERT_TRUE(k.has_value());
        EXPECT_EQ(k->id, QString::fromUtf8(c.id));
        EXPECT_EQ(k->label, QString::fromUtf8(c.label ? c.label : c.id));
    }
}

}  // namespace

TEST(AwardChiavi, Was) {
    controlla("WAS", {
        {{{"state", "ca"}, {"dxcc", "291"}}, "CA", "California"},
        {{{"state", " ak "}, {"dxcc", "006"}}, "AK", "Alaska"},  // three-digit form of the enrichment
        {{{"state", "HI"}, {"dxcc", "110"}}, "HI", "Hawaii"},
        {{{"state", "CA"}, {"dxcc", "291 "}}, "CA", "California"},
        {{{"state", "CA"}, {"dxcc", ""}}, nullptr, nullptr},
        {{{"state", "CA"}, {"dxcc", "1"}}, nullptr, nullptr},
        {{{"state", "CA"}, {"dxcc", "0291"}}, nullptr, nullptr},
        {{{"state", "DC"}, {"dxcc", "291"}}, nullptr, nullptr},
        {{{"STATE", "TX"}, {"DXCC", "291"}}, "TX", "Texas"},
    });
}

TEST(AwardChiavi, Was250SoloQso2026) {
    controlla("WAS250", {
        {{{"state", "CA"}, {"dxcc", "291"}, {"qso_date", "20260704"}}, "CA", "California"},
        {{{"state", "CA"}, {"dxcc", "291"}, {"qso_date", " 20260101"}}, "CA", "California"},
        {{{"state", "CA"}, {"dxcc", "291"}, {"qso_date", "20251231"}}, nullptr, nullptr},
        {{{"state", "CA"}, {"dxcc", "291"}}, nullptr, nullptr},
    });
}

TEST(AwardChiavi, Dxcc) {
    controlla("DXCC", {
        {{{"dxcc", "248"}, {"country", " Italy "}}, "248", "Italy"},
        {{{"dxcc", "001"}, {"country", "Canada"}}, "1", "Canada"},
        {{{"dxcc", "75"}}, "75", "DXCC 75"},
        {{{"dxcc", "075"}}, "75", "DXCC 75"},
        {{{"dxcc", "0"}, {"country", "X"}}, nullptr, nullptr},
        {{{"dxcc", "000"}, {"country", "X"}}, nullptr, nullptr},
        {{{"dxcc", "  "}, {"country", "X"}}, nullptr, nullptr},
        {{{"country", "Italy"}}, nullptr, nullptr},
    });
}

TEST(AwardChiavi, Wac) {
    controlla("WAC", {
        {{{"cont", "eu"}}, "EU", "Europa"},
        {{{"cont", " OC "}}, "OC", "Oceania"},
        {{{"cont", "an"}}, nullptr, nullptr},
        {{{"cont", "E U"}}, nullptr, nullptr},
        {{{"cont", ""}}, nullptr, nullptr},
    });
}

TEST(AwardChiavi, Waz) {
    controlla("WAZ", {
        {{{"cqz", "05"}}, "5", "Zona 5"},
        {{{"cqz", "5.0"}}, "5", "Zona 5"},
        {{{"cqz", " 40.9 "}}, "40", "Zona 40"},
        {{{"cqz", "+14"}}, "14", "Zona 14"},
        {{{"cqz", "1"}}, "1", "Zona 1"},
        {{{"cqz", "41"}}, nullptr, nullptr},
        {{{"cqz", "0"}}, nullptr, nullptr},
        {{{"cqz", "0.9"}}, nullptr, nullptr},
        {{{"cqz", "-0.5"}}, nullptr, nullptr},
        {{{"cqz", "-5"}}, nullptr, nullptr},
        {{{"cqz", "abc"}}, nullptr, nullptr},
        {{{"cqz", "5e0"}}, nullptr, nullptr},
        {{{"cqz", "5,0"}}, nullptr, nullptr},
        {{{"cqz", "nan"}}, nullptr, nullptr},
        {{{"cqz", "inf"}}, nullptr, nullptr},
        {{{"cqz", "5."}}, nullptr, nullptr},
        {{{"cqz", "00000000000000000000014"}}, "14", "Zona 14"},
        {{{"cqz", "99999999999999999999"}}, nullptr, nullptr},
        {{{"cqz", ""}}, nullptr, nullptr},
    });
}

TEST(AwardChiavi, Vucc) {
    controlla("VUCC", {
        {{{"gridsquare", "jj00aa"}}, "JJ00", nullptr},
        {{{"gridsquare", " jn45 "}}, "JN45", nullptr},
        {{{"gridsquare", "JJ0"}}, nullptr, nullptr},
        {{{"gridsquare", ""}}, nullptr, nullptr},
    });
}

TEST(AwardChiavi, Iota) {
    controlla("IOTA", {
        {{{"iota", "EU-5"}}, "EU-005", nullptr},
        {{{"iota", "eu5"}}, "EU-005", nullptr},
        {{{"iota", "EU 5"}}, "EU-005", nullptr},
        {{{"iota", " oc-123 "}}, "OC-123", nullptr},
        {{{"iota", "EU-0005"}}, nullptr, nullptr},
        {{{"iota", "E-5"}}, nullptr, nullptr},
        {{{"iota", "EU--5"}}, nullptr, nullptr},
        {{{"iota", "EU  5"}}, nullptr, nullptr},
        {{{"iota", "EU-"}}, nullptr, nullptr},
        {{{"iota", "EU-5A"}}, nullptr, nullptr},
    });
}

TEST(AwardChiavi, ConteeUsa) {
    controlla("USACA", {
        {{{"cnty", "MA,MIDDLESEX"}}, "MA,Middlesex", nullptr},
        {{{"cnty", "MA/MIDDLESEX"}}, "MA,Middlesex", nullptr},
        {{{"cnty", " ma ; middlesex "}}, "MA,Middlesex", nullptr},
        {{{"cnty", "MD,ST. MARY'S"}}, "MD,St. Mary'S", nullptr},
        {{{"cnty", "NY,,NEW,YORK"}}, "NY,New York", nullptr},
        {{{"cnty", "MIDDLESEX"}}, nullptr, nullptr},
        {{{"cnty", "XX,MIDDLESEX"}}, nullptr, nullptr},
        {{{"cnty", "MA,"}}, nullptr, nullptr},
    });
}

TEST(AwardChiavi, Waja) {
    controlla("WAJA", {
        {{{"state", "13"}, {"dxcc", "339"}}, "13", "Tokyo"},
        {{{"state", "jp-13"}, {"dxcc", "339"}}, "13", "Tokyo"},
        {{{"state", "013"}, {"dxcc", "339"}}, "13", "Tokyo"},
        {{{"state", "1"}, {"dxcc", "339"}}, "01", "Hokkaido"},
        {{{"state", "001"}, {"dxcc", "339 "}}, "01", "Hokkaido"},
        {{{"state", "48"}, {"dxcc", "339"}}, "48", "Pref 48"},
        {{{"state", "TOKYO-TO"}, {"dxcc", "339"}}, "Tokyo", nullptr},
        {{{"state", "osaka-fu"}, {"dxcc", "339"}}, "Osaka", nullptr},
        {{{"state", "13"}, {"dxcc", "291"}}, nullptr, nullptr},
        {{{"state", "13"}}, nullptr, nullptr},
        {{{"state", "JP-"}, {"dxcc", "339"}}, nullptr, nullptr},
        {{{"state", ""}, {"dxcc", "339"}}, nullptr, nullptr},
    });
}

TEST(AwardChiavi, PrefissoWpx) {
    struct Esempio {
        const char *call, *prefisso;
    };
    const Esempio esempi[] = {
        {"QA1KRT", "QA1"},     {"QM8KRT/4", "QM4"},    {"QA/QB3KRT", "QA0"},  {"QH6/QM1KRT", "QH6"},
        {"QB3KRT/P", "QB3"},   {"QB3KRT/QRP", "QB3"},  {"QB3KRT/B", "QB3"},   {"QAB", "QAB0"},
        {"QA1KR2", "QA1KR2"},  {"QA1/QB2", "QA1"},     {"QA/QB1KRT/QC", "QA0"}, {" qa1krt ", "QA1"},
        {"QB3KRT//", "QB3"},   {"P/M", "P0"},          {"", ""},              {"///", ""},
        {"QA1KRT/MM", "QA1"},  {"QA1K-T", "QA1K-T0"},
    };
    for (const Esempio& e : esempi) EXPECT_EQ(_wpx_prefix(e.call), e.prefisso) << e.call;
    controlla("WPX", {
        {{{"call", "QM8KRT/4"}}, "QM4", nullptr},
        {{{"call", ""}}, nullptr, nullptr},
        {{{"call", "//"}}, nullptr, nullptr},
        {{{"call", "QA1KRT"}, {"pfx", "ZZ9"}}, "QA1", nullptr},  // the pfx field is never read
        {{{"call", " qab "}}, "QAB0", nullptr},
        {{{"call", "qa1kr2"}}, "QA1KR2", nullptr},
        {{{"call", "QA1K-T"}}, "QA1K-T0", nullptr},
        {{{"call", "1234"}}, "1234", nullptr},
        {{{"call", "\u00c91AB"}}, "\u00c91AB0", nullptr},  // not plain ASCII: no plain prefix, "0" appended
    });
    EXPECT_EQ(_plain_prefix("QA12"), "QA12");
    EXPECT_EQ(_plain_prefix("1234"), "1234");
}

TEST(AwardTesti, TitoloEOrdineDeiCodePoint) {
    EXPECT_EQ(titolo("MIDDLESEX"), "Middlesex");
    EXPECT_EQ(titolo("ST. MARY'S"), "St. Mary'S");
    EXPECT_EQ(titolo(QString::fromUtf8("ÉVORA-ÅS")), QString::fromUtf8("Évora-Ås"));
    EXPECT_EQ(titolo("o'neil 2nd"), "O'Neil 2Nd");
    EXPECT_TRUE(minore_per_code_point(u"Zulu", u"alpha"));
    // U+1F600 (a surrogate pair) is above U+FF5E, though its first unit is lower.
    const QString alto = QString::fromUcs4(U"\U0001F600");
    const QString bmp = QString(QChar(0xFF5E));
    EXPECT_TRUE(minore_per_code_point(bmp, alto));
    EXPECT_FALSE(minore_per_code_point(alto, bmp));
    EXPECT_TRUE(alto < bmp);  // what a UTF-16 comparison would say
    EXPECT_TRUE(minore_per_code_point(u"ab", u"abc"));
    EXPECT_FALSE(minore_per_code_point(u"ab", u"ab"));
}
