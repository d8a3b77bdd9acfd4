/*
 * Checks how loosely typed satellite names become one canonical designator, and how that
 * designator leads to band and frequency data. Free text goes through sat_db::normalizza, which
 * returns an optional name, and info and banda_uplink accept the same loose spellings. The
 * underscore-prefixed functions are tested apart because they also recognise names that normalizza
 * rejects, such as VO-52. No test relies on another having run first.
 */
#include "radio/sat_db.h"

#include <gtest/gtest.h>

using namespace zok;

namespace {
// The length is passed explicitly because a string_view need not end in a null character.
QString q(std::string_view s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }
}  // namespace

TEST(SatDb, FormeDelNome) {
    // Each pair holds the input and the expected designator. Padding zeros are dropped (AO-07
    // gives AO-7), a designator inside brackets can win over the text before it (OSCAR 7 (AO-7)
    // gives AO-7), and some names share no text with their result (FOX-1B gives AO-91).
    const std::pair<const char*, const char*> casi[] = {
        {"rs44", "RS-44"},
        {"RS 44", "RS-44"},
        {"rs-44", "RS-44"},
        {"  RS-44  ", "RS-44"},
        {"iss (zarya)", "ISS"},
        {"ISS(ZARYA)", "ISS"},
        {"zarya", "ISS"},
        {"ARISS", "ISS"},
        {"eshail-2", "QO-100"},
        {"ES'HAIL-2A", "QO-100"},
        {"es`hail 2", "QO-100"},
        {"qo 100", "QO-100"},
        {"QO100", "QO-100"},
        {"QO-100 (NB transponder)", "QO-100"},
        {"Eshailsat-2", "QO-100"},
        {"ES HAIL 2", "QO-100"},
        {"RS-44 & BREEZE-KM R/B", "RS-44"},
        {"OSCAR 7 (AO-7)", "AO-7"},
        {"AO-91 (RADFXSAT)", "AO-91"},
        {"CAS-4A (ZHUHAI-1 01)", "CAS-4A"},
        {"cas 4b", "CAS-4B"},
        {"AO-07", "AO-7"},
        {"AO 07", "AO-7"},
        {"ao7", "AO-7"},
        {"FOX-1B", "AO-91"},
        {"fox1b", "AO-91"},
        {"JY1SAT (JO-97)", "JO-97"},
        {"jy1sat", "JO-97"},
        {"PO 101", "PO-101"},
        {"SO-50 / SAUDISAT 1C", "SO-50"},
        {"fo29", "FO-29"},
    };
    for (const auto& [nome, atteso] : casi) {
        const auto n = sat_db::normalizza(QString::fromUtf8(nome));
        // The fatal assertion ends the test here, so the next line never dereferences an empty
        // optional.
        ASSERT_TRUE(n.has_value()) << nome;
        EXPECT_EQ(*n, QString::fromLatin1(atteso)) << nome;
    }
    // A well-formed designator is not enough: VO-52 and AO-92 give no result here. Half a
    // designator (RS or 44) fails too, as does one glued to a preceding letter, as in xQO-100.
    for (const char* nome : {"VO-52", "AO-92", "", "   ", "-", "()", "((", "SAT", "RS", "44", "xQO-100",
                             "ÅØ-7", "////"}) {
        EXPECT_FALSE(sat_db::normalizza(QString::fromUtf8(nome)).has_value()) << nome;
    }
    EXPECT_FALSE(sat_db::normalizza(QString()).has_value());
    // Very long repetitive input must still give the right answer, which is where a heavily
    // backtracking pattern would struggle.
    EXPECT_FALSE(sat_db::normalizza(QString(50000, u'(')).has_value());
    // Not the QO-100 pattern (unclosed remark), but its designator is found.
    EXPECT_EQ(sat_db::normalizza(QStringLiteral("QO-100") + QString(50000, u' ') + QStringLiteral("(x")).value_or(QString()),
              QStringLiteral("QO-100"));
    // Unlike xQO-100, the space before RS-44 lets it be found after the long run of letters.
    EXPECT_EQ(sat_db::normalizza(QString(50000, u'x') + QStringLiteral(" RS-44")).value_or(QString()),
              QStringLiteral("RS-44"));
}

TEST(SatDb, OgniRigaSiRitrova) {
    for (const auto& r : sat_db::SAT_DB) {
        EXPECT_EQ(sat_db::normalizza(q(r.nome)).value_or(QString()), q(r.nome));
        // Turns AO-7 into "ao 7", so every table row must be reachable without its hyphen or
        // capitals.
        EXPECT_EQ(sat_db::normalizza(q(r.nome).toLower().replace(u'-', u' ')).value_or(QString()), q(r.nome));
    }
    for (const auto& a : sat_db::_ALIAS) EXPECT_EQ(sat_db::normalizza(q(a.alias)).value_or(QString()), q(a.nome));
}

TEST(SatDb, InfoECopia) {
    auto i = sat_db::info(QStringLiteral("qo 100"));
    ASSERT_TRUE(i.has_value());
    EXPECT_EQ(*i, (SatelliteInfo{"13cm", "2400.175", "3cm", "10489.675", "S/X", "Lineare", "QO-100"}));
    // Changing the returned value and looking it up again proves that callers cannot alter the
    // table through it.
    i->up_band = QStringLiteral("changed");
    EXPECT_EQ(sat_db::info(QStringLiteral("QO-100"))->up_band, QStringLiteral("13cm"));

    // Frequencies are compared as text, so trailing zeros count: 145.850 is not equal to 145.85.
    EXPECT_EQ(*sat_db::info(QStringLiteral("SO-50")),
              (SatelliteInfo{"2m", "145.850", "70cm", "436.795", "V/U", "FM", "SO-50"}));
    EXPECT_EQ(*sat_db::info(QStringLiteral("AO-7")),
              (SatelliteInfo{"70cm", "432.150", "2m", "145.950", "U/V", "Lineare", "AO-7"}));
    EXPECT_FALSE(sat_db::info(QStringLiteral("VO-52")).has_value());
    EXPECT_EQ(_info_satellite(QStringLiteral("rs44"))->dn_freq, QStringLiteral("435.640"));

    EXPECT_EQ(sat_db::banda_uplink(QStringLiteral("AO-91")), QStringLiteral("70cm"));
    EXPECT_EQ(sat_db::banda_uplink(QStringLiteral("ISS")), QStringLiteral("2m"));
    // QString compares null and empty as equal, so this accepts either for an unknown name.
    EXPECT_EQ(sat_db::banda_uplink(QStringLiteral("nothing")), QString());
}

TEST(SatDb, ListaDiRiservaDellaFinestra) {
    EXPECT_EQ(_normalizza_nome_satellite(QStringLiteral("vo52")).value_or(QString()), QStringLiteral("VO-52"));
    EXPECT_EQ(_normalizza_nome_satellite(QStringLiteral("VO 52")).value_or(QString()), QStringLiteral("VO-52"));
    EXPECT_EQ(_normalizza_nome_satellite(QStringLiteral("AO-92")).value_or(QString()), QStringLiteral("AO-92"));
    EXPECT_EQ(_normalizza_nome_satellite(QStringLiteral("rs 44")).value_or(QString()), QStringLiteral("RS-44"));
    EXPECT_EQ(_normalizza_nome_satellite(QStringLiteral("ES'HAIL-2")).value_or(QString()), QStringLiteral("QO-100"));
    EXPECT_FALSE(_normalizza_nome_satellite(QStringLiteral("  ")).has_value());
    EXPECT_FALSE(_normalizza_nome_satellite(QStringLiteral("XO-1")).has_value());

    EXPECT_EQ(_banda_da_satellite(QStringLiteral("VO-52")), QStringLiteral("2m"));
    // Case and outer spaces are ignored here, but a missing hyphen is not supplied.
    EXPECT_EQ(_banda_da_satellite(QStringLiteral(" vo-52 ")), QStringLiteral("2m"));
    EXPECT_EQ(_banda_da_satellite(QStringLiteral("AO-92")), QStringLiteral("2m"));
    EXPECT_EQ(_banda_da_satellite(QStringLiteral("vo52")), QString());  // exact name only
    EXPECT_EQ(_banda_da_satellite(QStringLiteral("AO-91")), QStringLiteral("70cm"));
    EXPECT_EQ(_banda_da_satellite(QStringLiteral("ES-HAIL-2")), QStringLiteral("13cm"));
    EXPECT_EQ(_banda_da_satellite(QString()), QString());

    // Pins the entry count, so adding or removing a name means updating this number.
    EXPECT_EQ(_SAT_NOME_CANONICO().size(), 11);
    // This map yields ES-HAIL-2 rather than QO-100, and the band lookup above accepts that form as
    // well.
    EXPECT_EQ(_SAT_NOME_CANONICO().value(QStringLiteral("ESHAIL2")), QStringLiteral("ES-HAIL-2"));
    EXPECT_TRUE(_QO100_VARIANTI().match(QStringLiteral(" qo-100 (linear) ")).hasMatch());
    // A bracketed remark may follow the name, but bare trailing text prevents a match.
    EXPECT_FALSE(_QO100_VARIANTI().match(QStringLiteral("QO-100 X")).hasMatch());
}
