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
    EXPECT_EQ(s.totale, 5);
    EXPECT_EQ(s.dxcc, 2);
    EXPECT_EQ(s.bande, 2);
}

TEST(Statistiche, VuotoDaZero) {
    const LogStatistics s = calcola_statistiche({});
    EXPECT_EQ(s.totale, 0);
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

namespace {

QStringList chiavi_conte(const MappaOrdinata<int>& m) {
    QStringList out;
    for (int i = 0; i < m.size(); ++i) out << m.chiave_at(i) + u'=' + QString::number(m.valore_at(i));
    return out;
}

}  // namespace

TEST(Statistiche, PassoCompletoSulCampione) {
    const QsoList l = {
        nuovo_qso({{"country", "Italy"}, {"band", "20m"}, {"mode", "SSB"}, {"cont", "EU"}, {"lotw_qsl_rcvd", "v"}}),
        nuovo_qso({{"country", "ITALY "}, {"band", "40M"}, {"mode", "cw"}, {"cont", "AF"}, {"eqsl_qsl_rcvd", "V"}}),
        nuovo_qso({{"band", "20M"}, {"mode", "FT8"}, {"submode", "FT4"}, {"eqsl_qslrdate", "20240101"}}),
        nuovo_qso({{"country", "Antarctica"}, {"cont", "AN"}, {"mode", "SSB"}, {"lotw_qsl_rcvd", "N"},
                   {"lotw_qslrdate", "20240101"}}),
        nuovo_qso({{"country", "Atlantis"}, {"cont", "an"}, {"lotw_qslrdate", "00000000"}}),
        nuovo_qso({{"country", "Japan"}, {"cont", "xx"}, {"band", " 2m"}, {"lotw_qslrdate", "20230505"}}),
        nuovo_qso({{"cont", "OC"}}),
    };
    const LogStatistics s = calcola_statistiche(l);
    EXPECT_EQ(s.totale, 7);
    EXPECT_EQ(s.dxcc, 4);
    EXPECT_EQ(s.bande, 3);
    EXPECT_EQ(s.modi_distinti, 3);
    EXPECT_EQ(chiavi_conte(s.ripartizione_bande), (QStringList{"20M=2", "40M=1", "2M=1"}));
    EXPECT_EQ(chiavi_conte(s.ripartizione_modi), (QStringList{"SSB=2", "CW=1", "FT8=1"}));
    // Every QSO counted once; AN only through the table; unknown codes through the country.
    EXPECT_EQ(chiavi_conte(s.ripartizione_continenti), (QStringList{"EU=1", "AF=1", "Altri=2", "AN=1", "AS=1", "OC=1"}));
    EXPECT_EQ(s.dxcc_dettaglio.chiavi(), (QStringList{"ITALY", "ANTARCTICA", "ATLANTIS", "JAPAN"}));
    const CountryDetail it = s.dxcc_dettaglio.valore(u"ITALY"_qs);
    EXPECT_EQ(it.qso, 2);
    EXPECT_EQ(it.bande, (QSet<QString>{"20M", "40M"}));
    EXPECT_EQ(it.modi, (QSet<QString>{"SSB", "CW"}));
    EXPECT_EQ(it.lotw, 1);
    EXPECT_EQ(it.eqsl, 0);
    EXPECT_EQ(it.continente, "AF");  // the later QSO's cont
    EXPECT_EQ(s.dxcc_dettaglio.valore(u"ATLANTIS"_qs).continente, "Altri");
    EXPECT_EQ(s.dxcc_dettaglio.valore(u"JAPAN"_qs).continente, "AS");
    EXPECT_EQ(s.dxcc_dettaglio.valore(u"JAPAN"_qs).lotw, 1);
    EXPECT_TRUE(s.dxcc_dettaglio.valore(u"ANTARCTICA"_qs).bande.isEmpty());
    // v confirms on LoTW; eQSL V does not; N with a date does not; 00000000 does not.
    EXPECT_EQ(s.lotw_confermati, 2);
    EXPECT_EQ(s.eqsl_confermati, 1);
}

TEST(Statistiche, ListaVuotaMappeVuote) {
    const LogStatistics s = calcola_statistiche({});
    EXPECT_EQ(s.modi_distinti, 0);
    EXPECT_TRUE(s.dxcc_dettaglio.isEmpty());
    EXPECT_TRUE(s.ripartizione_continenti.isEmpty());
    EXPECT_EQ(s.lotw_confermati + s.eqsl_confermati, 0);
}

TEST(Statistiche, ContinenteDelleEsportazioni) {
    EXPECT_EQ(continente_export(QsoRecord{{"cont", " eu "}}), "EU");
    EXPECT_EQ(continente_export(QsoRecord{{"country", " japan"}}), "AS");
    EXPECT_EQ(continente_export(QsoRecord{{"cont", "AN"}, {"country", "Antarctica"}}), "AN");
    EXPECT_EQ(continente_export(QsoRecord{{"country", "Atlantis"}}), "");
    EXPECT_EQ(continente_qso(QsoRecord{{"country", "Atlantis"}}), "Altri");
}

TEST(Statistiche, CountryConStato) {
    EXPECT_EQ(_country_con_stato(QsoRecord{{"country", " United States "}, {"state", " ca"}}), "USA (CA)");
    EXPECT_EQ(_country_con_stato(QsoRecord{{"country", "usa"}}), "USA");
    EXPECT_EQ(_country_con_stato(QsoRecord{{"country", " Italy "}, {"state", "RM"}}), "Italy");
}

TEST(Statistiche, FormattaValoreNeiDueModi) {
    struct Caso {
        const char* tag;
        QsoRecord q;
        const char* semplice;
        const char* pdf;
    };
    const Caso casi[] = {
        {"QSO_DATE", {{"qso_date", "20240315"}}, "15/03/2024", "15/03/2024"},
        {"QSO_DATE", {{"qso_date", "2024031"}}, "2024031", "2024031"},
        {"TIME_ON", {{"time_on", "123456"}}, "12:34", "12:34"},
        {"TIME_ON", {{"time_on", "12"}}, "12", "12"},
        {"NAME", {{"name", "Giuseppe Garibaldi R&D"}}, "Giuseppe Gariba", "Giuseppe Gariba"},
        {"NAME", {{"name", "Ünïcödé naméé 😀😀 xyz"}}, "Ünïcödé naméé 😀", "Ünïcödé naméé 😀"},
        {"NAME", {{"name", "Tom <&> Jerry"}}, "Tom <&> Jerry", "Tom &lt;&amp;&gt; Jerry"},
        {"BAND", {{"band", "2m"}, {"sat_name", " ao-91 "}}, "2M (AO-91)",
         "2M<br/><font color='#2B6CB0'><b>(AO-91)</b></font>"},
        {"FREQ", {{"freq", "145.9"}, {"sat_name", "A<B"}}, "145.9 (A<B)",
         "145.9<br/><font color='#2B6CB0'><b>(A&lt;B)</b></font>"},
        {"BAND", {{"band", "20m"}}, "20M", "20M"},
        {"MODE", {{"mode", "mfsk"}, {"submode", " ft4"}}, "MFSK (FT4)",
         "MFSK <font color='#2B6CB0'><b>(FT4)</b></font>"},
        {"MODE", {{"mode", "FT8"}, {"submode", "ft8"}}, "FT8", "FT8"},
        {"CALL", {{"call", "ik1abc/p"}}, "IK1ABC/P", "IK1ABC/P"},
        {"GRIDSQUARE", {{"gridsquare", "jn45"}}, "JN45", "JN45"},
        {"COUNTRY", {{"country", "United States"}, {"state", "ca"}}, "USA (CA)", "USA (CA)"},
        {"COUNTRY", {{"country", "UNITED STATES OF AMERICA"}}, "USA", "USA"},
        {"COUNTRY", {{"country", "Italy"}}, "ITALY", "ITALY"},
        {"COUNTRY", {{"country", "Trinidad & Tobago"}}, "TRINIDAD & TOBAGO", "TRINIDAD &amp; TOBAGO"},
        {"LOTW_QSL_RCVD", {{"lotw_qsl_rcvd", "V"}}, "Y", "<font color='green'><b>V</b></font>"},
        {"LOTW_QSL_RCVD", {{"lotw_qsl_rcvd", "N"}, {"lotw_qslrdate", "20240101"}}, "-", "<font color='gray'>-</font>"},
        {"EQSL_QSL_RCVD", {{"eqsl_qslrdate", "20240101"}}, "Y", "<font color='green'><b>V</b></font>"},
        {"EQSL_QSL_RCVD", {{"eqsl_qsl_rcvd", "V"}}, "-", "<font color='gray'>-</font>"},
        {"RST_SENT", {{"rst_sent", "5<9"}}, "5<9", "5&lt;9"},
        {"RST_RCVD", {}, "", ""},
    };
    for (const Caso& c : casi) {
        EXPECT_EQ(_formatta_valore(c.tag, c.q, false), QString::fromUtf8(c.semplice)) << c.tag;
        EXPECT_EQ(_formatta_valore(c.tag, c.q, true), QString::fromUtf8(c.pdf)) << c.tag;
    }
}
