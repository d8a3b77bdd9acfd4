#include "utils/arricchimento.h"

#include "config.h"
#include "utils/dxcc_countries.h"

#include <gtest/gtest.h>

using namespace zok;

namespace {

QsoPtr rec(std::initializer_list<std::pair<QString, QString>> c) { return nuovo_qso(c); }

struct CasoFill {
    const char* nome;
    QsoPtr qso;
    bool riempito;
    // expected fields after the fill, by exact name
    std::vector<std::pair<QString, QString>> attesi;
    std::vector<QString> assenti;
};

}  // namespace

TEST(Arricchimento, SilentFillTable) {
    const std::vector<CasoFill> casi = {
        {"country present", rec({{"call", "DL1ABC"}, {"country", "Italy"}}), false, {{"country", "Italy"}}, {"dxcc", "cont"}},
        {"blank country", rec({{"call", "IK2ABC"}, {"country", "   "}}), true,
         {{"country", "Italy"}, {"dxcc", "248"}, {"cont", "EU"}}, {}},
        {"no country field", rec({{"call", "ES1XY"}}), true, {{"country", "Estonia"}, {"dxcc", "052"}, {"cont", "EU"}}, {}},
        {"own dxcc and cont replaced", rec({{"call", "ZA1A"}, {"dxcc", "999"}, {"cont", "OC"}}), true,
         {{"country", "Albania"}, {"dxcc", "007"}, {"cont", "EU"}}, {}},
        {"upper-case names", rec({{"CALL", "IS0XYZ"}, {"COUNTRY", ""}, {"DXCC", "1"}}), true,
         {{"COUNTRY", "Sardinia"}, {"DXCC", "225"}, {"cont", "EU"}}, {"country", "dxcc"}},
        {"no call", rec({{"band", "20m"}}), false, {}, {"country", "dxcc", "cont"}},
        {"unknown prefix", rec({{"call", "QQ1ABC"}}), false, {}, {"country"}},
    };
    for (const CasoFill& c : casi) {
        const int n = arricchisci_country_qsos(QsoList{c.qso});
        EXPECT_EQ(n, c.riempito ? 1 : 0) << c.nome;
        for (const auto& [k, v] : c.attesi) EXPECT_EQ(c.qso->get(k), v) << c.nome << " " << k.toStdString();
        const QStringList nomi = c.qso->nomi();
        for (const QString& a : c.assenti) EXPECT_FALSE(nomi.contains(a)) << c.nome << " " << a.toStdString();
    }
}

TEST(Arricchimento, CommandCountsAndMessage) {
    imposta_lingua("it");
    QsoList log{rec({{"call", "IK2ABC"}}), rec({{"band", "20m"}}), rec({{"call", ""}}),
                rec({{"call", "ZA1A"}, {"country", "Italy"}})};
    // nine unknown prefixes, one of them twice, and one after a slash
    const char* ignoti[] = {"QA1X", "QB1X", "QC1X", "QD1X", "QE1X", "QF1X", "QG1X", "QH1X", "QI1X", "qa1y", "QJ1X/P"};
    for (const char* c : ignoti) log << rec({{"call", c}});
    const EsitoDeduci e = deduci_country_qsos(log);
    EXPECT_EQ(e.compilati, 1);
    EXPECT_EQ(e.non_risolti, 11);
    EXPECT_EQ(e.prefissi.size(), 10);
    EXPECT_EQ(log[1]->get(u"country"), QString());
    EXPECT_FALSE(log[1]->contiene(u"country"));
    EXPECT_EQ(log[3]->get(u"country"), "Italy");
    EXPECT_EQ(testo_esito_deduci(e), QStringLiteral("Country compilato per 1 QSO.\n\n11 QSO non risolti (prefisso non in "
                                                    "tabella o COUNTRY già presente con valore diverso da compilare): "
                                                    "QA1, QB1, QC1, QD1, QE1, QF1, QG1, QH1…"));
    EsitoDeduci pochi;
    pochi.compilati = 0;
    pochi.non_risolti = 1;
    pochi.prefissi = {"QA1"};
    EXPECT_TRUE(testo_esito_deduci(pochi).endsWith(": QA1"));
    EXPECT_EQ(testo_esito_deduci(EsitoDeduci{}), "Country compilato per 0 QSO.");
}

TEST(Arricchimento, ReviewRows) {
    QsoList log{rec({{"call", "ik2abc"}, {"gridsquare", "jn45"}}),
                rec({{"call", "QQ1ABC"}, {"gridsquare", "jn49ab"}}),  // 45.5 N... square centre 49.5 N, 9 E
                rec({{"call", "QQ2ABC"}}), rec({{"call", "DL1A"}, {"country", "Germany"}})};
    QList<RigaConferma> r = righe_conferma(log);
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[0].country, "Italy");
    EXPECT_EQ(r[0].dxcc, "248");
    EXPECT_EQ(r[0].call, "IK2ABC");
    EXPECT_EQ(r[0].grid, "JN45");
    EXPECT_TRUE(r[0].risolta && r[0].inclusa);
    EXPECT_EQ(r[1].country, "?");
    EXPECT_EQ(r[1].dxcc, "");
    EXPECT_EQ(r[1].cont, "EU");
    EXPECT_TRUE(r[1].risolta && r[1].inclusa);
    EXPECT_FALSE(r[2].risolta || r[2].inclusa);
    EXPECT_EQ(conteggio_conferma(r), std::make_pair(2, 2));

    // a "Tutti" over the rows never ticks the unresolved one
    for (RigaConferma& x : r)
        if (x.risolta) x.inclusa = true;
    EXPECT_FALSE(r[2].inclusa);

    EXPECT_EQ(applica_conferma(r), 2);
    EXPECT_EQ(log[0]->get(u"country"), "Italy");
    EXPECT_EQ(log[0]->get(u"dxcc"), "248");
    EXPECT_FALSE(log[1]->contiene(u"country"));
    EXPECT_FALSE(log[1]->contiene(u"dxcc"));
    EXPECT_EQ(log[1]->get(u"cont"), "EU");
    EXPECT_EQ(log[2]->size(), 1);
    EXPECT_EQ(log[3]->get(u"country"), "Germany");
}

TEST(Arricchimento, RowEditor) {
    QsoList log{rec({{"call", "QQ2ABC"}})};
    QList<RigaConferma> r = righe_conferma(log);
    ASSERT_EQ(r.size(), 1);
    // a picked name writes the entity list's number, without leading zeros
    const PaesiDxcc p = costruisci_paesi_dxcc();
    ASSERT_TRUE(p.valori.contains("Georgia"));
    const auto [num, cont] = p.valori.value("Georgia");
    modifica_riga_conferma(r[0], "  Georgia ", num, cont.toLower());
    EXPECT_EQ(r[0].country, "Georgia");
    EXPECT_EQ(r[0].dxcc, "75");
    EXPECT_EQ(r[0].cont, "AS");
    EXPECT_TRUE(r[0].risolta && r[0].inclusa);
    EXPECT_EQ(applica_conferma(r), 1);
    EXPECT_EQ(log[0]->get(u"dxcc"), "75");
    // OK with every entry empty: unresolved, unticked, "?"
    modifica_riga_conferma(r[0], " ", "", " ");
    EXPECT_EQ(r[0].country, "?");
    EXPECT_FALSE(r[0].risolta || r[0].inclusa);
    // texts outside the tables are taken as typed
    modifica_riga_conferma(r[0], "Atlantis", "x1", "zz");
    EXPECT_EQ(r[0].cont, "ZZ");
    EXPECT_TRUE(r[0].risolta);
}

TEST(Arricchimento, PickListAndFilter) {
    const PaesiDxcc p = costruisci_paesi_dxcc();
    EXPECT_EQ(p.nomi.size(), qsizetype(DXCC_ENTITIES.size()));
    for (qsizetype i = 1; i < p.nomi.size(); ++i) EXPECT_LT(p.nomi[i - 1].compare(p.nomi[i]), 0);
    EXPECT_EQ(filtra_paesi(p.nomi, "  "), p.nomi);
    const QStringList it = filtra_paesi(p.nomi, " ITAL ");
    EXPECT_TRUE(it.contains("Italy"));
    for (const QString& n : it) EXPECT_TRUE(n.toLower().contains("ital"));
}

TEST(Arricchimento, LocatorCentreAndContinent) {
    struct Caso {
        const char* grid;
        bool valido;
        double lat, lon;
        const char* cont;
    };
    const Caso casi[] = {
        {"JN45", true, 45.5, 9, "EU"},
        {" jn45xx ", true, 45.5, 9, "EU"},
        {"JN4", false, 0, 0, ""},
        {"SN45", false, 0, 0, ""},
        {"J545", false, 0, 0, ""},
        {"JNA5", false, 0, 0, ""},
        {"JB00", true, -79.5, 1, ""},      // below -60: no continent
        {"MD00", true, -59.5, 61, "AS"},   // just above -60
        {"BK00", true, 10.5, -159, "NA"},
        {"AK00", true, 10.5, -179, "AS"},  // longitude below -170
        {"BJ00", true, 0.5, -159, "NA"},   // -159: NA, not below -170
        {"AJ90", true, 0.5, -161, "NA"},   // -161 >= -170
        {"FI00", true, -9.5, -79, "SA"},
        {"RH00", true, -19.5, 161, "OC"},
        {"RG99", true, -20.5, 179, "OC"},
        {"PM00", true, 30.5, 121, "AS"},
        {"IL00", true, 20.5, -19, "AF"},
    };
    for (const Caso& c : casi) {
        const auto p = _grid_to_latlon(c.grid);
        EXPECT_EQ(p.has_value(), c.valido) << c.grid;
        if (p && c.valido) {
            EXPECT_DOUBLE_EQ(p->first, c.lat) << c.grid;
            EXPECT_DOUBLE_EQ(p->second, c.lon) << c.grid;
        }
        EXPECT_EQ(_cont_da_grid(c.grid), c.cont) << c.grid;
    }
}

TEST(Arricchimento, ContinentBoxEdges) {
    struct Caso {
        double lat, lon;
        const char* cont;
    };
    const Caso casi[] = {
        {-60.0, 50, "AS"},    {-60.01, 50, ""},   {-60.0, 0, ""},    {0, -170, "NA"},    {0, -170.01, "AS"}, {-1, -170.01, "AS"},
        {35, -30, "EU"},      {0, -30, "AF"},       {-1, -30, "AF"},    {-1, -90, "SA"},    {14.9, -90, "NA"},  {-1, -30.01, "SA"}, {35, 39.99, "EU"},
        {35, 40, "AF"},       {38, 40, "AS"},       {34.9, 40, "AF"},   {37, 0, "EU"},      {36.9, 59.9, "AF"}, {37, 59.9, "AS"},
        {-50, 180, "OC"},     {11.9, 110, "OC"},  {12, 110, "AS"},    {-50.1, 180, "AS"}, {-45, 100, "AS"},
        {-45, -100, ""},      {40, -20, "EU"},
    };
    for (const Caso& c : casi) EXPECT_EQ(continente_da_posizione(c.lat, c.lon), c.cont) << c.lat << " " << c.lon;
}
