#include "utils/normalizza.h"

#include <gtest/gtest.h>

using namespace zok;

namespace {
QsoPtr rec(std::initializer_list<std::pair<QString, QString>> c) { return nuovo_qso(c); }
using Campi = std::vector<std::pair<QString, QString>>;
}  // namespace

TEST(Normalizza, SatelliteBandCorrectionTable) {
    struct Caso {
        const char* nome;
        QsoPtr qso;
        bool corretto;
        Campi dopo;  // every field, in order
    };
    const std::vector<Caso> casi = {
        {"rs44 infm no freq", rec({{"prop_mode", "sat"}, {"sat_name", "rs44"}, {"band", "infm"}}), true,
         {{"prop_mode", "sat"}, {"sat_name", "rs44"}, {"band", "2M"}, {"freq", "144.300"}}},
        {"known band kept", rec({{"sat_name", "RS-44"}, {"band", "70cm"}}), false, {{"sat_name", "RS-44"}, {"band", "70cm"}}},
        {"SAT without name", rec({{"prop_mode", "SAT"}, {"band", ""}}), false, {{"prop_mode", "SAT"}, {"band", ""}}},
        {"prop_mode not trimmed", rec({{"prop_mode", " SAT"}, {"band", ""}}), false, {{"prop_mode", " SAT"}, {"band", ""}}},
        {"unknown satellite", rec({{"sat_name", "NOSUCHSAT-9"}}), false, {{"sat_name", "NOSUCHSAT-9"}}},
        {"upper-case names, freq kept", rec({{"SAT_NAME", "QO-100"}, {"BAND", "xx"}, {"FREQ", "2400.1"}}), true,
         {{"SAT_NAME", "QO-100"}, {"BAND", "13CM"}, {"FREQ", "2400.1"}}},
        {"blank freq replaced", rec({{"Sat_Name", "rs44"}, {"Freq", "  "}}), true,
         {{"Sat_Name", "rs44"}, {"Freq", "144.300"}, {"band", "2M"}}},
    };
    QsoList tutti;
    for (const Caso& c : casi) {
        EXPECT_EQ(correggi_banda_satellite(QsoList{c.qso}), c.corretto ? 1 : 0) << c.nome;
        EXPECT_EQ(c.qso->coppie(), c.dopo) << c.nome;
    }
    // counted per QSO over a list
    QsoList l{rec({{"sat_name", "rs44"}}), rec({{"sat_name", "rs44"}, {"band", "2m"}}), rec({{"sat_name", "qo100"}})};
    EXPECT_EQ(correggi_banda_satellite(l), 2);
}

TEST(Normalizza, Phase1Table) {
    struct Caso {
        const char* nome;
        Campi prima;
        Campi dopo;
        int n;
    };
    // Each case is a one-QSO log, so only FREQ and BAND change.
    const std::vector<Caso> casi = {
        {"zero freq 0.000", {{"freq", "0.000"}, {"band", "20m"}}, {{"freq", "14.225"}, {"band", "20m"}}, 1},
        {"zero freq 0", {{"freq", " 0 "}, {"band", "20m"}}, {{"freq", "14.225"}, {"band", "20m"}}, 1},
        {"0.00 is not zero", {{"freq", "0.00"}, {"band", "20m"}}, {{"freq", "0.00"}, {"band", "20m"}}, 0},
        {"0,0 is not zero", {{"freq", "0,0"}, {"band", "20m"}}, {{"freq", "0,0"}, {"band", "20m"}}, 0},
        {"band from freq", {{"freq", "14.074"}}, {{"freq", "14.074"}, {"band", "20M"}}, 1},
        {"empty band from freq", {{"FREQ", "7.074"}, {"Band", " "}}, {{"FREQ", "7.074"}, {"Band", "40M"}}, 1},
        {"unknown band, no freq", {{"band", "99m"}}, {{"band", "99m"}, {"freq", ""}}, 1},
        {"unknown band, empty freq", {{"band", "99m"}, {"freq", ""}}, {{"band", "99m"}, {"freq", ""}}, 0},
        {"freq from band, upper names", {{"BAND", "40M"}, {"FREQ", ""}}, {{"BAND", "40M"}, {"FREQ", "7.100"}}, 1},
        {"zero freq finds no band", {{"freq", "0.0"}}, {{"freq", "0.0"}}, 0},
        {"freq outside every band", {{"freq", "99999"}}, {{"freq", "99999"}}, 0},
    };
    for (const Caso& c : casi) {
        QsoPtr q = std::make_shared<QsoRecord>();
        for (const auto& [k, v] : c.prima) q->set(k, v);
        const EsitoFase1 e = normalizza_fase1(QsoList{q});
        EXPECT_EQ(q->coppie(), c.dopo) << c.nome;
        EXPECT_EQ(e.n, c.n) << c.nome;
        EXPECT_TRUE(e.campi.contains("freq") && e.campi.contains("band")) << c.nome;
    }
}

TEST(Normalizza, Phase1UnionExcludedAndCritical) {
    QsoList log{rec({{"call", "A"}, {"programid", "X"}, {"MY_NAME", "Mario"}, {"band", "20m"}, {"freq", "14.1"}}),
                rec({{"CALL", "B"}, {"rst_sent", "59"}, {"adif_ver", "3"}, {"band", "40m"}, {"freq", "7.1"}})};
    const EsitoFase1 e = normalizza_fase1(log);
    EXPECT_EQ(e.campi, (QSet<QString>{"call", "my_name", "band", "freq", "rst_sent"}));
    EXPECT_EQ(e.critici_assenti, QStringList{"country"});
    // QSO 1 gains rst_sent; QSO 2 gains my_name (CALL already there in upper case)
    EXPECT_EQ(e.n, 2);
    EXPECT_EQ(log[0]->get(u"rst_sent"), "");
    EXPECT_TRUE(log[0]->contiene(u"rst_sent"));
    EXPECT_TRUE(log[1]->contiene(u"my_name"));
    EXPECT_FALSE(log[1]->contiene(u"call"));
    EXPECT_FALSE(log[1]->contiene(u"programid"));
    EXPECT_FALSE(log[0]->contiene(u"adif_ver"));

    // one QSO with an empty country is enough: no critical warning
    QsoList con{rec({{"call", "A"}, {"country", ""}}), rec({{"call", "B"}})};
    const EsitoFase1 e2 = normalizza_fase1(con);
    EXPECT_TRUE(e2.critici_assenti.isEmpty());
    EXPECT_TRUE(con[1]->contiene(u"country"));
}

TEST(Normalizza, Phase2AbsentFieldsAndDefaults) {
    QSet<QString> campi{"call", "station_callsign", "qsl_sent", "freq", "band"};
    const QList<CampoAssente> a = campi_assenti(campi, "  ik2abc ", "Mario / jn45ab");
    ASSERT_EQ(a.size(), SCHEMA.size() - 2);
    EXPECT_EQ(a[0].nome, "OPERATOR");
    EXPECT_EQ(a[0].predefinito, "IK2ABC");
    EXPECT_TRUE(a[0].spuntato);
    EXPECT_EQ(a[1].nome, "OWNER_CALLSIGN");
    EXPECT_EQ(a[2].nome, "MY_GRIDSQUARE");
    EXPECT_EQ(a[2].predefinito, "JN45AB");  // the locator, not the whole text
    EXPECT_TRUE(a[2].spuntato);
    EXPECT_EQ(a[3].nome, "MY_NAME");
    EXPECT_FALSE(a[3].spuntato);
    EXPECT_EQ(a[3].descrizione, "Nome");
    for (const CampoAssente& c : a) EXPECT_NE(c.nome, "QSL_SENT");
    EXPECT_EQ(a.last().nome, "APP_V4ERI_SATELLITE_QSO");
    EXPECT_EQ(a.last().predefinito, "N");

    // no locator in the details: empty and unticked; no call: same
    const QList<CampoAssente> b = campi_assenti({}, "", "Mario Rossi");
    ASSERT_EQ(b.size(), SCHEMA.size());
    EXPECT_EQ(b[0].predefinito, "");
    EXPECT_FALSE(b[0].spuntato);
    EXPECT_EQ(b[3].predefinito, "");
    EXPECT_FALSE(b[3].spuntato);

    // every SCHEMA field present in any case: nothing absent
    QSet<QString> tutti;
    for (const CampoSchema& s : SCHEMA) tutti.insert(QString::fromLatin1(s.nome).toLower());
    EXPECT_TRUE(campi_assenti(tutti, "X", "").isEmpty());
}

TEST(Normalizza, Phase2Apply) {
    QsoList log;
    for (int i = 0; i < 10; ++i) log << rec({{"call", QString("C%1").arg(i)}});
    const int n = applica_fase2(log, {{"MY_GRIDSQUARE", " JN45 "}, {"OPERATOR", "IK2ABC"}, {"MY_NAME", "   "}});
    EXPECT_EQ(n, 20);
    for (const QsoPtr& q : log) {
        EXPECT_EQ(q->get(u"my_gridsquare"), "JN45");
        EXPECT_EQ(q->get(u"operator"), "IK2ABC");
        EXPECT_FALSE(q->contiene(u"my_name"));
    }
}

TEST(Normalizza, Phase2Lines) {
    EXPECT_EQ(riga_satellite(0), "");
    EXPECT_EQ(riga_satellite(3), "Banda satellite corretta: 3 QSO\n");
    EXPECT_EQ(avviso_critici({}), "");
    EXPECT_EQ(avviso_critici({"country"}),
              QStringLiteral("⚠ Attenzione: il campo COUNTRY è assente da TUTTI i QSO del log.\nNon viene compilato "
                             "automaticamente (richiederebbe una tabella prefissi→DXCC). Verifica prima di stampare "
                             "etichette/PDF.\n"));
}
