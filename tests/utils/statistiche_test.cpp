#include "utils/statistiche.h"

#include <gtest/gtest.h>

using namespace zok;

TEST(Statistiche, ContaPaesiEBandeDistintiSenzaVuoti) {
    const QsoList l = {nuovo_qso({{"country", "Italy"}, {"band", "20m"}}),
                       nuovo_qso({{"country", " ITALY "}, {"band", "20M "}}),
                       nuovo_qso({{"country", "Germany"}, {"band", "40m"}}),
                       nuovo_qso({{"country", "  "}, {"band", ""}}),
                       nuovo_qso({{"call", "X"}})};
    const LogStatistics s = calcola_statistiche(l);
    EXPECT_EQ(s.qso, 5);
    EXPECT_EQ(s.dxcc, 2);
    EXPECT_EQ(s.bande, 2);
}

TEST(Statistiche, VuotoDaZero) {
    const LogStatistics s = calcola_statistiche({});
    EXPECT_EQ(s.qso, 0);
    EXPECT_EQ(s.dxcc, 0);
    EXPECT_EQ(s.bande, 0);
}

TEST(Statistiche, RegolaConfermaLotwEQsl) {
    struct Caso {
        const char* rcvd;
        const char* data;
        bool lotw;
        bool eqsl;
    };
    const Caso casi[] = {
        {"Y", "", true, true},   {"y ", "", true, true},      {"V", "", true, false},
        {"N", "20240101", false, false}, {"", "20240101", true, true}, {"", "00000000", false, false},
        {"", " ", false, false}, {"", "", false, false},
    };
    for (const Caso& c : casi) {
        const QsoRecord q{{"lotw_qsl_rcvd", c.rcvd}, {"lotw_qslrdate", c.data},
                          {"eqsl_qsl_rcvd", c.rcvd}, {"eqsl_qslrdate", c.data}};
        EXPECT_EQ(confermato_lotw(q), c.lotw) << c.rcvd << "/" << c.data;
        EXPECT_EQ(confermato_eqsl(q), c.eqsl) << c.rcvd << "/" << c.data;
    }
    const QsoList l = {nuovo_qso({{"lotw_qsl_rcvd", "V"}}), nuovo_qso({{"eqsl_qslrdate", "20230101"}})};
    const LogStatistics s = calcola_statistiche(l);
    EXPECT_EQ(s.lotw_confermati, 1);
    EXPECT_EQ(s.eqsl_confermati, 1);
}

TEST(Statistiche, ValoriDistintiOrdinatiESoloSat) {
    const QsoList l = {nuovo_qso({{"sat_name", "ao-7"}, {"prop_mode", "sat"}}),
                       nuovo_qso({{"sat_name", "RS-44"}, {"prop_mode", "SAT"}}),
                       nuovo_qso({{"sat_name", "XX-1"}, {"prop_mode", "SAT "}}),
                       nuovo_qso({{"sat_name", "YY-2"}})};
    EXPECT_EQ(valori_distinti(l, campi::id(u"sat_name")), (QStringList{"AO-7", "RS-44", "XX-1", "YY-2"}));
    EXPECT_EQ(valori_distinti(l, campi::id(u"sat_name"), true), (QStringList{"AO-7", "RS-44"}));
}
