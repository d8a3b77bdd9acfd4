#include "config.h"
#include "utils/dxcc.h"
#include "utils/dxcc_countries.h"

#include <gtest/gtest.h>

#include <QString>
#include <string>
#include <vector>

using namespace zok;

namespace {

struct Atteso {
    const char* entita;
    const char* dxcc;
    const char* continente;
};

// The lookup as three plain strings, or "-" when there is no match.
std::string come_testo(const std::optional<DxccMatch>& m) {
    if (!m) return "-";
    return QString(m->entita).toStdString() + "|" + QString(m->dxcc).toStdString() + "|" +
           QString(m->continente).toStdString();
}

std::string come_testo(const Atteso* a) {
    if (!a) return "-";
    return std::string(a->entita) + "|" + a->dxcc + "|" + a->continente;
}

const Atteso SARDEGNA{"Sardinia", "225", "EU"};
const Atteso ITALIA{"Italy", "248", "EU"};
const Atteso RUSSIA_AS{"Asiatic Russia", "015", "AS"};
const Atteso RUSSIA_EU{"European Russia", "054", "EU"};
const Atteso KALININGRAD{"Kaliningrad", "126", "EU"};
const Atteso INGHILTERRA{"England", "223", "EU"};
const Atteso HAWAII{"Hawaii", "110", "OC"};
const Atteso USA{"United States of America", "291", "NA"};
const Atteso ALASKA{"Alaska", "006", "NA"};
const Atteso CANARIE{"Canary Is.", "029", "AF"};
const Atteso FRANCIA{"France", "227", "EU"};
const Atteso BRASILE{"Brazil", "108", "SA"};
const Atteso KIRIBATI{"West Kiribati", "301", "OC"};
const Atteso GILBERT{"West Kiribati (Gilbert Is.)", "301", "OC"};
const Atteso CANADA{"Canada", "001", "NA"};
const Atteso GEORGIA{"Georgia", "075", "AS"};
const Atteso MALESIA_O{"West Malaysia", "299", "AS"};
const Atteso MALESIA_E{"East Malaysia", "046", "OC"};
const Atteso NORFOLK{"Norfolk I.", "189", "OC"};
const Atteso AUSTRALIA{"Australia", "150", "OC"};
const Atteso ISOLE_VERGINI_GB{"British Virgin Is.", "065", "NA"};

struct Caso {
    QString call;
    const Atteso* atteso;
};

}  // namespace

TEST(Dxcc, NominativiNoti) {
    const std::vector<Caso> casi = {
        {"IS0ABC", &SARDEGNA},
        {"IM0XYZ", &SARDEGNA},
        {"IK2ABC", &ITALIA},
        {"I2ABC", &ITALIA},
        {"IT9ABC", &ITALIA},  // no IT9 row: Italy
        {"IS1ABC", &ITALIA},
        {"UA9ABC", &RUSSIA_AS},
        {"UA0AA", &RUSSIA_AS},
        {"UA3ABC", &RUSSIA_EU},
        {"UA2FAA", &KALININGRAD},
        {"2E0ABC", &INGHILTERRA},
        {"2M0ABC", &INGHILTERRA},  // digit 2 is England whatever follows
        {"2I0ABC", &INGHILTERRA},
        {"KH6ABC", &HAWAII},
        {"KH9AA", &USA},
        {"K1ABC", &USA},
        {"KL7AA", &ALASKA},
        {"AL7AA", &ALASKA},
        {"VE3ABC", &CANADA},
        {"4L1ABC", &GEORGIA},
        {"4L0A", &GEORGIA},
        {"9M2AB", &MALESIA_O},
        {"9M6AB", &MALESIA_E},
        {"9M8AB", &MALESIA_E},
        {"VK9NA", &NORFOLK},
        {"VK9LA", &AUSTRALIA},
        {"VP2VA", &ISOLE_VERGINI_GB},
        {"ZZ1ABC", &BRASILE},
        {"T32AB", &KIRIBATI},
        {"T30AB", &GILBERT},
        // portable forms: only the part before the first "/" counts
        {"IK2ABC/P", &ITALIA},
        {"IS0ABC/MM", &SARDEGNA},
        {"KH6ABC/QRP", &HAWAII},
        {"UA9ABC/1", &RUSSIA_AS},
        {"EA8/IK2ABC", &CANARIE},
        {"F/IK2ABC", &FRANCIA},
        // one character matches a one-character prefix; two never reach a longer one
        {"F", &FRANCIA},
        {"2", &INGHILTERRA},
        {"KH", &USA},
        {"9M", &MALESIA_O},
        {"T3", &KIRIBATI},
        {"VK", &AUSTRALIA},
        // case and surrounding blanks do not count
        {"  ik2abc  ", &ITALIA},
        {"is0abc/p", &SARDEGNA},
        {"\tkh6abc\n", &HAWAII},
        {"ea8/ik2abc", &CANARIE},
        // no row for the beginning
        {"R5ABC", nullptr},
        {"RK3ABC", nullptr},
        {"QQ1AA", nullptr},
        {"VP2EAA", nullptr},
        {"X", nullptr},
        {"/IK2ABC", nullptr},  // nothing before the slash
    };
    for (const auto& c : casi)
        EXPECT_EQ(come_testo(dxcc_da_nominativo(c.call)), come_testo(c.atteso)) << c.call.toStdString();
}

TEST(Dxcc, IngressiCheNonFallisconoMai) {
    const QString lungo_valido = QStringLiteral("IK2") + QString(200000, u'A');
    const QString lungo_slash = QString(100000, u'/');
    QString surrogato_solo;
    surrogato_solo.append(QChar(0xD83D));  // half of a surrogate pair
    surrogato_solo.append(u"IK2");
    const std::vector<Caso> casi = {
        {QString(), nullptr},
        {"", nullptr},
        {"   ", nullptr},
        {"\t\r\n", nullptr},
        {"/", nullptr},
        {"///", nullptr},
        {" / / ", nullptr},
        {lungo_slash, nullptr},
        {QString(100000, u'#'), nullptr},
        {lungo_valido, &ITALIA},
        {QString::fromUtf8("日本語"), nullptr},
        {QString::fromUtf8("ÄÖÜ/IK2"), nullptr},
        {QString::fromUtf8("😀IK2ABC"), nullptr},
        {surrogato_solo, nullptr},
        {QString::fromUtf8("\u00a0ik2abc\u00a0"), &ITALIA},  // non-breaking blanks are white space
        {QString::fromUtf8("IK2ÀBC"), &ITALIA},
        {QString::fromUtf8("IÀ"), &ITALIA},
        {QString(QChar(0)) + "IK2", nullptr},
        {"I" + QString(QChar(0)) + "S0", &ITALIA},
    };
    for (const auto& c : casi)
        EXPECT_EQ(come_testo(dxcc_da_nominativo(c.call)), come_testo(c.atteso)) << c.call.size();
}

TEST(Dxcc, TestoUtf8) {
    EXPECT_EQ(come_testo(dxcc_da_nominativo(static_cast<const char*>(nullptr))), "-");
    EXPECT_EQ(come_testo(dxcc_da_nominativo("")), "-");
    EXPECT_EQ(come_testo(dxcc_da_nominativo(" is0abc/p ")), come_testo(&SARDEGNA));
    EXPECT_EQ(come_testo(dxcc_da_nominativo(std::string("EA8/IK2ABC"))), come_testo(&CANARIE));
    EXPECT_EQ(come_testo(dxcc_da_nominativo("\xff\xfe\x80")), "-");  // not UTF-8 at all
    EXPECT_EQ(come_testo(dxcc_da_nominativo(std::string_view("UA9\0ABC", 7))), come_testo(&RUSSIA_AS));
}

// Every key of the table, alone and with a portable suffix, finds its own row:
// the key is then the longest prefix the call can have.
TEST(Dxcc, OgniPrefissoTrovaLaSuaRiga) {
    ASSERT_EQ(DXCC_PREFIX_TABLE.size(), 405u);
    for (const auto& r : DXCC_PREFIX_TABLE) {
        const QString p = r.prefisso;
        const std::string atteso = come_testo(std::optional<DxccMatch>(r.match));
        EXPECT_EQ(come_testo(dxcc_da_nominativo(p)), atteso) << p.toStdString();
        EXPECT_EQ(come_testo(dxcc_da_nominativo(p.toLower() + "/P")), atteso) << p.toStdString();
        EXPECT_EQ(r.match.dxcc.size(), 3);
    }
    EXPECT_EQ(cerca_prefisso_dxcc("ik2"), nullptr);  // keys are exact and upper case
    EXPECT_EQ(cerca_prefisso_dxcc(""), nullptr);
    EXPECT_EQ(cerca_prefisso_dxcc("VK9CA"), nullptr);
}

TEST(Dxcc, LunghezzeDeiPrefissi) {
    const std::vector<int> l(_DXCC_PREFIX_LENGTHS.begin(), _DXCC_PREFIX_LENGTHS.end());
    EXPECT_EQ(l, (std::vector<int>{4, 3, 2, 1}));
}

TEST(Dxcc, MappaContinenti) {
    struct C {
        const char* paese;
        const char* continente;
    };
    const C casi[] = {
        {"SARDINIA", "EU"},        {"FED. REP. OF GERMANY", "EU"}, {"GERMANY", "EU"},
        {"UNITED STATES", "NA"},   {"UNITED STATES OF AMERICA", "NA"}, {"IVORY COAST", "AF"},
        {"ANTARCTICA", "AN"},      {"PETER 1 ISLAND", "AN"},        {"WEST KIRIBATI", "AS"},
        {"TEMOTU PROVINCE", "AS"}, {"JUAN DE NOVA, EUROPA", "AF"},  {"COCOS (KEELING) ISLANDS", "OC"},
        {"AFGHANISTAN", "AS"},     {"ZIMBABWE", "AF"},              {"WALLIS & FUTUNA ISLANDS", "OC"},
        {"sardinia", ""},          {" SARDINIA", ""},               {"", ""},
        {"REUNION I.", ""},        {"ZZZ", ""},
    };
    for (const auto& c : casi)
        EXPECT_EQ(QString(continente_da_mappa(QString::fromLatin1(c.paese))), QString::fromLatin1(c.continente))
            << c.paese;
    ASSERT_EQ(MAPPA_CONTINENTI_DXCC.size(), 310u);
    for (const auto& r : MAPPA_CONTINENTI_DXCC)
        EXPECT_EQ(QString(continente_da_mappa(QString(r.paese))), QString(r.continente)) << QString(r.paese).toStdString();
}

TEST(Dxcc, OrdineContinenti) {
    QStringList l;
    for (auto c : CONTINENTS_ORDER) l << QString(c);
    EXPECT_EQ(l.join(','), "EU,NA,SA,AS,AF,OC,AN,Altri");
}

TEST(DxccCountries, Entita) {
    struct C {
        const char* nome;
        const char* numero;
        const char* continente;
        const char* cq;
        const char* itu;
    };
    const C casi[] = {
        {"Georgia", "75", "AS", "21", "29"},
        {"Italy", "248", "EU", "15", "28"},
        {"Italy (CQ-African Italy)", "248", "AF", "33", "37"},
        {"Turkey", "390", "AS", "20", "39"},
        {"Turkey (CQ-WAE-European Turkey)", "390", "EU", "20", "39"},
        {"Austria (CQ-WAE-ITU Vienna Int'l Center)", "206", "EU", "15", "28"},
        {"Fed. Republic of Germany", "230", "EU", "14", "28"},
        {"Reunion Is.", "453", "AF", "39", "53"},
        {"Canada", "1", "NA", "", ""},
        {"Alaska", "6", "NA", "1", ""},
        {"Antarctica", "13", "AN", "", ""},
        {"ITU HQ", "117", "EU", "14", "28"},
        {"Afghanistan", "3", "AS", "21", "40"},
        {"[None]", "0", "", "0", "0"},
    };
    for (const auto& c : casi) {
        const EntitaDxcc* e = cerca_entita_dxcc(QString::fromLatin1(c.nome));
        ASSERT_NE(e, nullptr) << c.nome;
        EXPECT_EQ(QString(e->numero), c.numero) << c.nome;
        EXPECT_EQ(QString(e->continente), c.continente) << c.nome;
        EXPECT_EQ(QString(e->cq), c.cq) << c.nome;
        EXPECT_EQ(QString(e->itu), c.itu) << c.nome;
    }
    EXPECT_EQ(cerca_entita_dxcc(u"georgia"), nullptr);  // exact name only
    EXPECT_EQ(cerca_entita_dxcc(u"Reunion I."), nullptr);  // the prefix table's name is not in the list
    EXPECT_EQ(cerca_entita_dxcc(u""), nullptr);

    ASSERT_EQ(DXCC_ENTITIES.size(), 347u);
    EXPECT_EQ(QString(DXCC_ENTITIES.back().nome), "[None]");
    for (const auto& e : DXCC_ENTITIES) EXPECT_EQ(cerca_entita_dxcc(QString(e.nome)), &e) << QString(e.nome).toStdString();
}
