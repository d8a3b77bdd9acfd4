#include "utils/filtri.h"
#include "utils/statistiche.h"

#include <gtest/gtest.h>

#include "qso_util.h"

using namespace zok;


TEST(Ricerca, OgniCampoDeiTredici) {
    for (const QString& campo : CAMPI_RICERCA) {
        const QsoList l = {nuovo_qso({{"call", "AA1AA"}, {campo, "xx JN4ab yy"}}),
                           nuovo_qso({{"call", "BB1BB"}, {"qso_date", "jn4"}, {"freq", "jn4"}})};
        if (campo == u"call") {
            EXPECT_EQ(filtra_ricerca(l, "jn4").size(), 1) << campo.toStdString();
            continue;
        }
        EXPECT_EQ(test::chiamate(filtra_ricerca(l, "  Jn4 ")), QStringList{"AA1AA"}) << campo.toStdString();
    }
}

TEST(Ricerca, OrdineDelLogStessiOggettiEMaiuscoleNonAscii) {
    const QsoList l = {nuovo_qso({{"call", "I1ABC"}, {"qth", "Città"}}), nuovo_qso({{"call", "K1X"}}),
                       nuovo_qso({{"call", "IZ1X"}, {"name", "CITTÀ bella"}})};
    const QsoList r = filtra_ricerca(l, "città");
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0].get(), l[0].get());
    EXPECT_EQ(r[1].get(), l[2].get());
    EXPECT_TRUE(filtra_ricerca(l, "nessuno").isEmpty());
    EXPECT_TRUE(contiene_minuscolo(u"ABC", u"bc"));
    EXPECT_FALSE(contiene_minuscolo(u"AB", u"abc"));
}

TEST(FiltroRapido, BandaTagliataEMaiuscola) {
    const QsoList l = {nuovo_qso({{"call", "A"}, {"band", "20m"}}), nuovo_qso({{"call", "B"}, {"band", " 20M "}}),
                       nuovo_qso({{"call", "C"}, {"band", "40m"}})};
    EXPECT_EQ(test::chiamate(filtra_rapido(l, "banda", "20M")), (QStringList{"A", "B"}));
    EXPECT_TRUE(filtra_rapido(l, "data", "20M").isEmpty());
    EXPECT_EQ(campo_filtro_rapido("utc"), QString());
    EXPECT_EQ(campo_filtro_rapido("locator"), QStringLiteral("gridsquare"));
}

TEST(FiltroRapido, ColonneCalcolateConfrontanoIlTestoMostrato) {
    const QsoList l = {nuovo_qso({{"call", "A"}, {"mode", "MFSK"}, {"submode", "FT4"}, {"lotw_qsl_rcvd", "V"}}),
                       nuovo_qso({{"call", "B"}, {"mode", "MFSK"}, {"lotw_qslrdate", "20240101"}}),
                       nuovo_qso({{"call", "C"}, {"mode", "FT8"}, {"lotw_qsl_rcvd", "N"}})};
    EXPECT_EQ(test::chiamate(filtra_rapido(l, "modo", "MFSK (FT4)")), QStringList{"A"});
    EXPECT_EQ(test::chiamate(filtra_rapido(l, "modo", "MFSK")), QStringList{"B"});
    EXPECT_EQ(test::chiamate(filtra_rapido(l, "lotw", "Y")), (QStringList{"A", "B"}));
    EXPECT_EQ(test::chiamate(filtra_rapido(l, "lotw", "—")), QStringList{"C"});
}

TEST(DateFiltro, FormatiAccettati) {
    EXPECT_EQ(leggi_data_filtro("05/03/2024"), QDate(2024, 3, 5));
    EXPECT_EQ(leggi_data_filtro(" 5/3/2024 "), QDate(2024, 3, 5));
    EXPECT_EQ(leggi_data_filtro("20240305"), QDate(2024, 3, 5));
    EXPECT_FALSE(leggi_data_filtro("31/02/2024"));
    EXPECT_FALSE(leggi_data_filtro("2024-03-05"));
    EXPECT_FALSE(leggi_data_filtro(""));
    EXPECT_FALSE(leggi_data_filtro("20241305"));
}

TEST(Criteri, IntervalloInclusivoEDateIllegibiliPassano) {
    const QsoList l = {nuovo_qso({{"call", "A"}, {"qso_date", "20231231"}}),
                       nuovo_qso({{"call", "B"}, {"qso_date", "20240101"}}),
                       nuovo_qso({{"call", "C"}, {"qso_date", "20240102"}}),
                       nuovo_qso({{"call", "D"}, {"qso_date", ""}}),
                       nuovo_qso({{"call", "E"}, {"qso_date", "240101"}}),
                       nuovo_qso({{"call", "F"}, {"qso_date", "20231230"}})};
    CriteriFiltro c;
    c.da = leggi_data_filtro("31/12/2023");
    c.al = leggi_data_filtro("01/01/2024");
    EXPECT_EQ(test::chiamate(filtra_criteri(l, c)), (QStringList{"A", "B", "D", "E"}));
}

TEST(Criteri, OgniCriterioEDInsieme) {
    const QsoList l = {
        nuovo_qso({{"call", "IK1ABC"}, {"band", "2m"}, {"mode", "FM"}, {"sat_name", "AO-7"}}),
        nuovo_qso({{"call", "IK1ABD"}, {"band", "2M"}, {"mode", "fm"}, {"sat_name", "AO-73"}}),
        nuovo_qso({{"call", "DL1X"}, {"band", "20m"}, {"mode", "CW"}}),
        nuovo_qso({{"call", "ik1abc/p"}, {"band", "70cm"}, {"mode", "FM"}, {"sat_name", " ao-7 "}}),
    };
    struct Caso {
        CriteriFiltro c;
        QStringList attesi;
    };
    CriteriFiltro call;
    call.call = "k1ab";
    CriteriFiltro banda;
    banda.banda = "2M";
    CriteriFiltro modo;
    modo.modo = "fm";
    CriteriFiltro sat;
    sat.sat = "AO-7";
    CriteriFiltro sat_parte;
    sat_parte.sat = "ao";
    sat_parte.sat_parziale = true;
    CriteriFiltro tutti;
    tutti.banda = "Tutte";
    tutti.modo = "ALL";
    tutti.sat = "tutti";
    CriteriFiltro insieme;
    insieme.call = "IK1";
    insieme.modo = "FM";
    insieme.sat = "AO-7";
    insieme.banda = "70CM";
    const Caso casi[] = {
        {call, {"IK1ABC", "IK1ABD", "ik1abc/p"}},
        {banda, {"IK1ABC", "IK1ABD"}},
        {modo, {"IK1ABC", "IK1ABD", "ik1abc/p"}},
        // A chosen satellite is matched exactly: AO-7 does not keep AO-73.
        {sat, {"IK1ABC", "ik1abc/p"}},
        {sat_parte, {"IK1ABC", "IK1ABD", "ik1abc/p"}},
        {tutti, {"IK1ABC", "IK1ABD", "DL1X", "ik1abc/p"}},
        {insieme, {"ik1abc/p"}},
    };
    for (const Caso& k : casi) EXPECT_EQ(test::chiamate(filtra_criteri(l, k.c)), k.attesi);
}

TEST(ListaAttiva, UnFiltroSenzaRisultatiDaUnaListaVuota) {
    QsoList tutto = {nuovo_qso({{"call", "A"}}), nuovo_qso({{"call", "B"}})};
    QsoList filtrati;
    EXPECT_EQ(&lista_attiva(tutto, filtrati, false), &tutto);
    EXPECT_EQ(&lista_attiva(tutto, filtrati, true), &filtrati);
    filtrati = tutto;
    EXPECT_EQ(&lista_attiva(tutto, filtrati, false), &filtrati);
}

TEST(Etichette, TestiDelleEtichette) {
    EXPECT_EQ(etichetta_ricerca(" Jn4 ", 3, 10), QStringLiteral("🔍 'Jn4'  3/10 QSO"));
    EXPECT_EQ(etichetta_filtro_rapido("banda", "20M", 2, 5),
              QStringLiteral("[BANDA=20M  2/5 QSO — Ctrl+Click per rimuovere]"));
    EXPECT_EQ(etichetta_conteggio_sidebar(40, 100), QStringLiteral("▶ 40 / 100 QSO visibili"));
    EXPECT_EQ(etichetta_conteggio_sidebar(100, 100), QString());
    EXPECT_EQ(etichetta_conteggio_sidebar(0, 0), QString());
    EXPECT_TRUE(e_valore_tutti("TUTTE"));
    EXPECT_TRUE(e_valore_tutti("All"));
    EXPECT_FALSE(e_valore_tutti("20M"));
}

TEST(Liste, SatellitiDellaSidebarEDellaFinestra) {
    const QsoList l = {nuovo_qso({{"sat_name", "ao-73"}, {"prop_mode", "SAT"}}),
                       nuovo_qso({{"sat_name", "AO-7"}, {"prop_mode", "SAT"}}),
                       nuovo_qso({{"sat_name", "ZZ-9"}, {"prop_mode", "TR"}}),
                       nuovo_qso({{"sat_name", "AA-1"}, {"prop_mode", "sat"}})};
    QStringList sb = SAT_BASE_SIDEBAR;
    sb << "AA-1" << "AO-73";
    EXPECT_EQ(satelliti_sidebar(valori_distinti(l, campi::id(u"sat_name"), true)), sb);
    const QStringList fin = satelliti_finestra(l);
    EXPECT_EQ(fin.size(), 22);
    EXPECT_TRUE(fin.contains("AA-1"));
    EXPECT_FALSE(fin.contains("ZZ-9"));
    EXPECT_TRUE(std::is_sorted(fin.begin(), fin.end()));
    EXPECT_EQ(satelliti_finestra({}).size(), 21);
}

TEST(Liste, IntervalloDateDelLog) {
    const QsoList l = {nuovo_qso({{"qso_date", "20240305"}}), nuovo_qso({{"qso_date", " 20190101 "}}),
                       nuovo_qso({{"qso_date", "2024-01-01"}})};
    EXPECT_EQ(intervallo_date(l), std::make_pair(QString("01/01/2019"), QString("05/03/2024")));
    EXPECT_EQ(intervallo_date({}), std::make_pair(QString("01/01/1900"), QString("31/12/2999")));
    // Eight characters that are no day never open the range: no 00/00/0000.
    const QsoList rotte = {nuovo_qso({{"qso_date", "00000000"}}), nuovo_qso({{"qso_date", "20230615"}}),
                           nuovo_qso({{"qso_date", "2024XX01"}}), nuovo_qso({{"qso_date", "99991399"}}),
                           nuovo_qso({{"qso_date", "20230230"}}), nuovo_qso({{"qso_date", "20230101"}})};
    EXPECT_EQ(intervallo_date(rotte), std::make_pair(QString("01/01/2023"), QString("15/06/2023")));
    const QsoList solo_rotte = {nuovo_qso({{"qso_date", "00000000"}}), nuovo_qso({{"qso_date", "ABCDEFGH"}})};
    EXPECT_EQ(intervallo_date(solo_rotte), std::make_pair(QString("01/01/1900"), QString("31/12/2999")));
}
