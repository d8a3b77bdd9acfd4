#include "utils/cty.h"

#include "support/temp_dir.h"

#include <QFileInfo>
#include <gtest/gtest.h>

#include <set>

using namespace zok;
using zok::cty::LettoreCty;

namespace {

// A small country file in the real file's layout: zones, continent, position,
// offset, primary prefix, then the alias list over several lines.
const char* const FIXTURE =
    "Italy:                    15:  28:  EU:   42.82:   -12.58:    -1.0:  I:\n"
    "    I,=II0PN/MM(40),IZ(14)[27]{AF}<1.0/2.0>~3.0~,\n"
    "    =DL0XX/I;\n"
    "Sardinia:                 15:  28:  EU:   40.15:    -9.27:    -1.0:  IS:\n"
    "    IM0,IS,IW0U,IW0V,IW0W;\r\n"
    "Fed. Rep. of Germany:     14:  28:  EU:   51.00:   -10.00:    -1.0:  DL:\n"
    "    DA,DB,DC,DD,DE,DF,DG,DH,DI,DJ,DK,DL,DM,DN,DO,DP,DQ,DR,\n"
    "    =IK2ABC,=DL0XX/I;\n"
    "England:                  14:  27:  EU:   52.77:     1.47:     0.0:  G:\n"
    "    2E,G,M,*GB7;\n"
    "Scotland: 14: 27: EU: 56.82: 4.18: 0.0: *GM:\n"
    "    GM,MM,2M;\n"
    "European Russia: 16: 29: EU: 53.65: -41.37: -4.0: UA:\n"
    "    R,U,UA,=R1FJ/UA;\n"
    "Nowhere: 1: 2: EU: 0.0: 0.0: X9, X9,XA;\n"          // six colons: skipped
    "X8, Elsewhere: 1: 2: EU: 0.0: 0.0: 0.0: X8: X8;\n"  // no colon before the comma
    "Spratly Islands: 26: 50: AS: 9.88: -114.23: -8.0: 1S:\n"
    "    1S,9M0,(5),=;\n"
    "Empty Entity: 1: 1: AF: 0.0: 0.0: 0.0: E0:;\n"
    "Seven Colons: 1: 1: AF: 0.0: 0.0: 0.0: E7, E7X;\n";

struct Fixture : ::testing::Test {
    test::CartellaTemp tmp;
    LettoreCty l;
    void SetUp() override { ASSERT_TRUE(l.carica({tmp.scrivi("cty.dat", FIXTURE)})); }
    QString nome(const char* call) const {
        const auto e = l.country(QString::fromUtf8(call));
        return e ? e->nome : QStringLiteral("-");
    }
};

}  // namespace

TEST_F(Fixture, RecordEZone) {
    EXPECT_TRUE(l.caricato());
    const auto e = l.country(u"IK0ABC");
    ASSERT_TRUE(e);
    EXPECT_EQ(*e, (EntitaCty{"Italy", "EU", "15", "28"}));
    // The overrides after IZ are cut: the entity's own header values apply.
    EXPECT_EQ(*l.country(u"IZ1ABC"), (EntitaCty{"Italy", "EU", "15", "28"}));
    EXPECT_EQ(*l.country(u"II0PN/MM"), (EntitaCty{"Italy", "EU", "15", "28"}));
    EXPECT_EQ(nome("IW0UAB"), "Sardinia");   // longest prefix wins
    EXPECT_EQ(nome("IW0XYZ"), "Italy");
    EXPECT_EQ(nome("IS0AAA"), "Sardinia");
    EXPECT_EQ(nome("GB7ABC"), "England");    // "*" marks a prefix
    EXPECT_EQ(nome("GM4ABC"), "Scotland");
    EXPECT_EQ(nome("G4ABC"), "England");
    EXPECT_EQ(nome("X9ABC"), "-");           // record with too few colons
    EXPECT_EQ(nome("XA1AA"), "-");
    EXPECT_EQ(nome("X8ABC"), "-");           // no colon before the first comma
    EXPECT_EQ(nome("1S1A"), "Spratly Islands");
    EXPECT_EQ(nome("Q1ABC"), "-");
    // Seven colons: an entity with an empty alias list, nothing entered.
    EXPECT_EQ(nome("E7X"), "-");
    EXPECT_EQ(nome("SEVEN COLONS"), "-");
    EXPECT_EQ(nome("E0"), "-");
}

TEST_F(Fixture, ChiamateEsatte) {
    EXPECT_EQ(nome("IK2ABC"), "Fed. Rep. of Germany");  // exact call beats the prefix I
    EXPECT_EQ(nome("IK2ABD"), "Italy");
    // A later record overwrites an earlier one for the same exact call, and
    // the whole slashed call is looked up before its parts.
    EXPECT_EQ(nome("DL0XX/I"), "Fed. Rep. of Germany");
    EXPECT_EQ(nome("R1FJ/UA"), "European Russia");
    EXPECT_EQ(nome("DL0XY/I"), "Italy");  // not exact: the shorter part I decides
}

TEST_F(Fixture, ChiamatePortatili) {
    const std::pair<const char*, const char*> casi[] = {
        {"DL1ABC/P", "Fed. Rep. of Germany"},
        {"IK2XYZ/MM", "Italy"},
        {"IK2XYZ/AM", "Italy"},
        {"IK2XYZ/QRP", "Italy"},
        {"IK2XYZ/M", "Italy"},
        {"IK2XYZ/A", "Italy"},
        {"DL1ABC/3", "Fed. Rep. of Germany"},
        {"DL1ABC/P/QRP", "Fed. Rep. of Germany"},
        {"DL/IK2XYZ", "Fed. Rep. of Germany"},   // prefix before the home call
        {"IK2XYZ/DL", "Fed. Rep. of Germany"},   // prefix after it
        {"IS/DL1ABC", "Sardinia"},
        {"F/G4ABC", "England"},                  // F unknown: the home call decides
        {"G4ABC//P", "England"},
        {"/G4ABC", "England"},
        {"ik2xyz/p", "Italy"},
        {"  dl1abc/p  ", "Fed. Rep. of Germany"},
        {"Q/QQ", "-"},
        {"P/1", "-"},                            // every part dropped: "P1"
        {"/", "-"},
        {"///", "-"},
        {"/P", "-"},
    };
    for (const auto& [call, atteso] : casi) EXPECT_EQ(nome(call), QString::fromLatin1(atteso)) << call;
    // Everything dropped: the call without its slashes is looked up.
    EXPECT_EQ(nome("M/M"), "Scotland");
}

TEST_F(Fixture, IngressiQualsiasi) {
    EXPECT_EQ(nome(""), "-");
    EXPECT_EQ(nome("   "), "-");
    EXPECT_EQ(nome("\t\n"), "-");
    EXPECT_EQ(nome("dl1abc"), "Fed. Rep. of Germany");
    EXPECT_EQ(nome("DL1ÄBC"), "Fed. Rep. of Germany");
    EXPECT_EQ(nome("ÄÖÜ"), "-");
    EXPECT_EQ(nome("😀/DL1ABC"), "Fed. Rep. of Germany");
    EXPECT_EQ(nome("ıs0abc"), "Sardinia");  // the dotless i upper-cases to I
    EXPECT_FALSE(l.country(QString()).has_value());
    const QString lungo = QStringLiteral("DL") + QString(100000, u'A');
    EXPECT_EQ(l.country(lungo)->nome, "Fed. Rep. of Germany");
    QString barre = QStringLiteral("DL1ABC");
    for (int i = 0; i < 200; ++i) barre += QStringLiteral("/X%1").arg(i);
    EXPECT_EQ(l.country(barre)->nome, "Fed. Rep. of Germany");
    EXPECT_FALSE(l.country(QString(5000, u'/')).has_value());
}

TEST_F(Fixture, Iso2) {
    EXPECT_EQ(l.iso2(u"DL1ABC"), "DE");
    EXPECT_EQ(l.iso2(u"IK0ABC"), "IT");
    EXPECT_EQ(l.iso2(u"GM4ABC"), "GB");
    EXPECT_EQ(l.iso2(u"R1ABC"), "RU");
    EXPECT_EQ(l.iso2(u"1S1A"), "");   // entity without a flag
    EXPECT_EQ(l.iso2(u"Q1ABC"), "");  // no entity
    EXPECT_EQ(l.iso2(u""), "");
}

TEST(Cty, CaricaProvaICandidatiInOrdine) {
    test::CartellaTemp tmp;
    LettoreCty l;
    EXPECT_FALSE(l.caricato());
    const QString vuoto = tmp.scrivi("vuoto.dat", "");
    const QString senza_prefissi = tmp.scrivi("esatti.dat", "A: 1: 2: EU: 0: 0: 0: A:\n =AB1CD;\n");
    const QString rotto = tmp.scrivi("rotto.dat", QByteArray("\xff\xfe\x00garbage;;;:::", 17));
    const QString buono = tmp.scrivi("cty.dat", FIXTURE);
    EXPECT_TRUE(l.carica({QString(), tmp.path("manca.dat"), tmp.path(), vuoto, senza_prefissi, rotto, buono}));
    EXPECT_TRUE(l.caricato());
    EXPECT_EQ(l.numero_esatti(), 4u);
    EXPECT_EQ(l.country(u"AB1CD"), std::nullopt);  // nothing kept of a file that gave no prefix

    // A failed load leaves nothing loaded: the built-in table answers again.
    EXPECT_FALSE(l.carica({vuoto, tmp.path("manca.dat")}));
    EXPECT_FALSE(l.caricato());
    EXPECT_EQ(l.numero_prefissi(), 0u);
    EXPECT_EQ(l.country(u"DL1ABC")->nome, "Germany");
    EXPECT_FALSE(l.carica({}));
}

TEST(Cty, TabellaIncorporata) {
    LettoreCty l;  // nothing loaded
    const std::pair<const char*, const char*> casi[] = {
        {"IZ1ABC", "Italy"},      {"I1ABC", "Italy"},         {"2E0ABC", "England"},     {"M0ABC", "England"},
        {"BY1AA", "China"},       {"BG4XYZ", "China"},        {"W1AW", "United States"}, {"AA1A", "United States"},
        {"R1ABC", "European Russia"}, {"UA3A", "European Russia"}, {"9A1A", "Croatia"},  {"4X1AB", "Israel"},
        {"DL1ABC/P", "Germany"},  {"F/IK2XYZ", "France"},     {"ZS6ABC", "South Africa"}, {"S51A", "Slovenia"},
        {"ZZ1ABC", "-"},          {"Q1ABC", "-"},             {"", "-"},                 {"DA1ABC", "-"},
    };
    for (const auto& [call, atteso] : casi) {
        const auto e = l.country(QString::fromLatin1(call));
        EXPECT_EQ(e ? e->nome : QStringLiteral("-"), QString::fromLatin1(atteso)) << call;
    }
    EXPECT_EQ(*l.country(u"iz1abc"), (EntitaCty{"Italy", "EU", "", ""}));
    EXPECT_EQ(*l.country(u"VK2ABC"), (EntitaCty{"Australia", "OC", "", ""}));
    EXPECT_EQ(l.iso2(u"DL1ABC"), "DE");
    EXPECT_EQ(l.iso2(u"HL1ABC"), "KR");
    EXPECT_EQ(l.iso2(u"ZZ1ABC"), "");
}

TEST(Cty, TabelleIso) {
    std::set<std::u16string_view> nomi;
    int senza = 0;
    for (const auto& v : cty::_ISO2) {
        EXPECT_TRUE(nomi.insert(v.nome).second) << QString(reinterpret_cast<const QChar*>(v.nome.data()), qsizetype(v.nome.size())).toStdString();
        if (v.iso.empty()) ++senza;
        else EXPECT_TRUE(v.iso.size() == 2 && v.iso[0] >= u'A' && v.iso[0] <= u'Z' && v.iso[1] >= u'A' && v.iso[1] <= u'Z');
    }
    EXPECT_EQ(senza, 5);
    for (const auto& m : cty::_MINI)
        EXPECT_FALSE(cty::iso2_da_nome(QString(reinterpret_cast<const QChar*>(m.nome.data()), qsizetype(m.nome.size()))).isEmpty());

    const std::pair<const char*, const char*> casi[] = {
        {"Fed. Rep. of Germany", "DE"}, {"Germany", "DE"},       {"England", "GB"},         {"Scotland", "GB"},
        {"Wales", "GB"},                {"Northern Ireland", "GB"}, {"Spratly Islands", ""}, {"Kosovo", "XK"},
        {"Cote d'Ivoire", "CI"},        {"Timor - Leste", "TL"},  {"Sardinia", "IT"},        {"Hawaii", "US"},
        {"Atlantis", ""},               {"", ""},                 {"italy", ""},
    };
    for (const auto& [n, atteso] : casi) EXPECT_EQ(cty::iso2_da_nome(QString::fromLatin1(n)), QString::fromLatin1(atteso)) << n;
}

TEST(Cty, LettoreDelProgramma) {
    test::CartellaTemp tmp;
    EXPECT_TRUE(cty::carica({tmp.scrivi("cty.dat", FIXTURE)}));
    EXPECT_EQ(cty::country(QStringLiteral("IK2ABC"))->nome, "Fed. Rep. of Germany");
    EXPECT_EQ(cty::iso2(QStringLiteral("GB7ABC")), "GB");
    const auto prima = cty::country(QStringLiteral("GM4ABC"));
    EXPECT_FALSE(cty::carica({}));
    EXPECT_EQ(cty::country(QStringLiteral("IK2ABC"))->nome, "Italy");
    {  // a record taken before a reload stays whole after it
        LettoreCty altro;
        ASSERT_TRUE(altro.carica_testo(QStringLiteral("Nuova Entita: 3: 4: SA: 0: 0: 0: N0:\n N0;")));
        EXPECT_EQ(altro.country(u"N0AA")->nome, "Nuova Entita");
    }
    ASSERT_TRUE(prima);
    EXPECT_EQ(*prima, (EntitaCty{"Scotland", "EU", "14", "27"}));
    QString copia = prima->nome;
    copia += QStringLiteral("!");
    EXPECT_EQ(copia, "Scotland!");
    EXPECT_EQ(prima->nome, "Scotland");
}

TEST(Cty, PercorsiEBandiere) {
    test::CartellaTemp tmp;
    const QStringList p = cty::percorsi_cty();
    ASSERT_FALSE(p.isEmpty());
    EXPECT_EQ(p.first(), tmp.shell.cartella_programma() + "/cty.dat");
#ifndef Q_OS_WIN
    EXPECT_EQ(p.last(), "/usr/share/hamradio-files/cty.dat");
#endif
    QDir().mkpath(tmp.shell.cartella_programma() + "/flags");
    tmp.scrivi("prog/flags/it.png", "png");
    EXPECT_EQ(cty::percorso_bandiera(QStringLiteral("IT")), tmp.shell.cartella_programma() + "/flags/it.png");
    for (const char* cattivo : {"", "I", "../it", "i/", "ITA", "1T", "ß"})
        EXPECT_EQ(cty::percorso_bandiera(QString::fromUtf8(cattivo)), QString()) << cattivo;
    const QString de = cty::percorso_bandiera(QStringLiteral("de"));  // not beside the program
    if (!de.isEmpty()) {
        EXPECT_EQ(de, "/usr/share/flags/countries/16x11/de.png");
        EXPECT_TRUE(QFileInfo(de).isFile());
    }
}

TEST(Cty, FileDiSistema) {
    const QString path = QStringLiteral("/usr/share/hamradio-files/cty.dat");
    if (!QFileInfo(path).isFile()) GTEST_SKIP() << "no system country file";
    LettoreCty l;
    ASSERT_TRUE(l.carica({path}));
    EXPECT_GT(l.numero_prefissi(), 1000u);
    EXPECT_GT(l.numero_esatti(), 1000u);
    const std::tuple<const char*, const char*, const char*> casi[] = {
        {"IK2XYZ", "Italy", "IT"},
        {"IS0ABC", "Sardinia", "IT"},
        {"DL1ABC", "Fed. Rep. of Germany", "DE"},
        {"G4ABC", "England", "GB"},
        {"GM3ABC", "Scotland", "GB"},
        {"JA1ABC", "Japan", "JP"},
        {"VK2ABC", "Australia", "AU"},
        {"UA3ABC", "European Russia", "RU"},
        {"EA8ABC", "Canary Islands", "ES"},
        {"KH6ABC", "Hawaii", "US"},
        {"W1AW", "United States of America", "US"},
        {"DL/IK2XYZ", "Fed. Rep. of Germany", "DE"},
        {"IK2XYZ/P", "Italy", "IT"},
    };
    for (const auto& [call, n, iso] : casi) {
        const auto e = l.country(QString::fromLatin1(call));
        ASSERT_TRUE(e) << call;
        EXPECT_EQ(e->nome, QString::fromLatin1(n)) << call;
        EXPECT_EQ(l.iso2(QString::fromLatin1(call)), QString::fromLatin1(iso)) << call;
    }
    EXPECT_EQ(l.country(u"IK2XYZ")->cq, "15");
    EXPECT_EQ(l.country(u"IK2XYZ")->itu, "28");
}
