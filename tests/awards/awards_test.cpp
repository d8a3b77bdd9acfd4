#include "awards/awards.h"

#include "../../bench/log_realistico.h"

#include <gtest/gtest.h>

using namespace zok;

namespace {

QStringList ids(const AwardModel& m) {
    QStringList out;
    for (const AwardRow& r : m.rows) out << r.id;
    return out;
}

QStringList etichette(const AwardModel& m) {
    QStringList out;
    for (const AwardRow& r : m.rows) out << r.label;
    return out;
}

AwardCell cella(int w, int l, int e, int p) { return AwardCell{w, std::uint8_t(l), std::uint8_t(e), std::uint8_t(p)}; }

// A small log touching every award: US states, DXCC in both number forms,
// continents, zones, grids, portable calls, islands, counties, prefectures and
// satellite QSOs, with LoTW, paper and eQSL confirmations.
QsoList log_prova() {
    return {
        // 0: California on 20m SSB, LoTW.
        nuovo_qso({{"call", "k6aaa"}, {"qso_date", "20260105"}, {"time_on", "1200"}, {"band", "20m"}, {"mode", "SSB"},
                   {"state", "CA"}, {"dxcc", "291"}, {"country", "United States"}, {"cont", "NA"}, {"cqz", "3"},
                   {"gridsquare", "DM04ab"}, {"cnty", "CA,LOS ANGELES"}, {"lotw_qsl_rcvd", "Y"}}),
        // 1: California on 40m CW, paper; 2025.
        nuovo_qso({{"call", "W6BBB"}, {"qso_date", "20250310"}, {"time_on", "0800"}, {"band", "40M"}, {"mode", "CW"},
                   {"state", "ca"}, {"dxcc", "291"}, {"country", "United States"}, {"cont", "NA"}, {"cqz", "3"},
                   {"qsl_rcvd", "Y"}}),
        // 2: Alaska as the enrichment writes it, 20m FT8, eQSL only.
        nuovo_qso({{"call", "KL7CCC"}, {"qso_date", "20260201"}, {"time_on", "0000"}, {"band", "20m"}, {"mode", "FT8"},
                   {"state", "AK"}, {"dxcc", "006"}, {"country", "Alaska"}, {"cont", "NA"}, {"cqz", "1"},
                   {"eqsl_qsl_rcvd", "Y"}}),
        // 3: Canada as imported, 2m satellite QSO through SO-50.
        nuovo_qso({{"call", "VE3DDD"}, {"qso_date", "20240101"}, {"time_on", "1000"}, {"band", "2m"}, {"mode", "FM"},
                   {"dxcc", "1"}, {"country", "Canada"}, {"cont", "NA"}, {"cqz", "4"}, {"gridsquare", "FN03"},
                   {"prop_mode", "SAT"}, {"sat_name", "so-50"}, {"lotw_qsl_rcvd", "V"}}),
        // 4: Canada as enriched (three digits), 2m terrestrial.
        nuovo_qso({{"call", "VE3EEE"}, {"qso_date", "20240102"}, {"time_on", "1100"}, {"band", "2m"}, {"mode", "SSB"},
                   {"dxcc", "001"}, {"country", "Canada"}, {"cont", "NA"}, {"cqz", "4"}, {"gridsquare", "FN03aa"}}),
        // 5: a lower-case country name (sorts after the upper-case ones).
        nuovo_qso({{"call", "EA8FFF"}, {"qso_date", "20240103"}, {"time_on", "1200"}, {"band", "15m"}, {"mode", "USB"},
                   {"dxcc", "29"}, {"country", "canary Islands"}, {"cont", "AF"}, {"cqz", "33"}, {"iota", "AF 4"}}),
        // 6: Japan, Tokyo by code, 6m, satellite with no name, paper.
        nuovo_qso({{"call", "JA1GGG"}, {"qso_date", "20240104"}, {"time_on", "1300"}, {"band", "6m"}, {"mode", "CW"},
                   {"dxcc", "339"}, {"country", "Japan"}, {"cont", "AS"}, {"cqz", "25"}, {"state", "13"},
                   {"gridsquare", "PM95"}, {"prop_mode", "sat"}, {"qsl_rcvd", "Y"}}),
        // 7: Japan, Tokyo by name, 20m.
        nuovo_qso({{"call", "JA1HHH/P"}, {"qso_date", "20240105"}, {"time_on", "1400"}, {"band", "20m"},
                   {"mode", "RTTY"}, {"dxcc", "339"}, {"country", "Japan"}, {"cont", "AS"}, {"cqz", "25"},
                   {"state", "TOKYO-TO"}}),
        // 8: 4m: counts for nothing terrestrial.
        nuovo_qso({{"call", "G4III"}, {"qso_date", "20240106"}, {"time_on", "1500"}, {"band", "4m"}, {"mode", "FM"},
                   {"dxcc", "223"}, {"country", "England"}, {"cont", "EU"}, {"cqz", "14"}, {"gridsquare", "IO91"}}),
        // 9: 4m satellite QSO through SO-50 with a paper card.
        nuovo_qso({{"call", "G4JJJ"}, {"qso_date", "20240107"}, {"time_on", "1600"}, {"band", "4m"}, {"mode", "FM"},
                   {"dxcc", "223"}, {"country", "England"}, {"cont", "EU"}, {"cqz", "14"}, {"gridsquare", "IO91"},
                   {"prop_mode", "SAT"}, {"sat_name", "SO-50"}, {"qsl_rcvd", "Y"}}),
        // 10: AO-91 satellite, 70cm.
        nuovo_qso({{"call", "I1KKK"}, {"qso_date", "20240108"}, {"time_on", "1700"}, {"band", "70cm"}, {"mode", "FM"},
                   {"dxcc", "248"}, {"country", "Italy"}, {"cont", "EU"}, {"cqz", "15"}, {"gridsquare", "JN45"},
                   {"prop_mode", "SAT"}, {"sat_name", "AO-91"}}),
        // 11: RS-44, 70cm, appears after AO-91 with the same count.
        nuovo_qso({{"call", "I1LLL"}, {"qso_date", "20240109"}, {"time_on", "1800"}, {"band", "70cm"}, {"mode", "SSB"},
                   {"dxcc", "248"}, {"country", "Italy"}, {"cont", "EU"}, {"cqz", "15"}, {"gridsquare", "JN45"},
                   {"prop_mode", "SAT"}, {"sat_name", "RS-44"}}),
        // 12: a record that counts for nothing at all.
        nuovo_qso({{"call", ""}}),
        // 13: a QSO in upper-case field names.
        nuovo_qso({{"CALL", "DL1MMM"}, {"QSO_DATE", "20240110"}, {"TIME_ON", "1900"}, {"BAND", "10M"},
                   {"MODE", "CW"}, {"DXCC", "230"}, {"COUNTRY", "Fed. Rep. of Germany"}, {"CONT", "EU"},
                   {"CQZ", "14"}, {"LOTW_QSL_RCVD", "Y"}}),
    };
}

}  // namespace

TEST(AwardModello, RigheFisseAncheSuLogVuoto) {
    struct Caso {
        const char* award;
        int righe;
        const char *prima, *label, *ultima;
        int target;
    };
    const Caso casi[] = {{"WAS", 50, "AK", "Alaska", "WY", 50},  {"WAS250", 50, "AK", "Alaska", "WY", 50},
                         {"WAC", 6, "NA", "Nord America", "OC", 6}, {"WAZ", 40, "1", "Zona 1", "40", 40}};
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.award);
        const AwardModel m = compute_award({}, c.award);
        ASSERT_EQ(m.rows.size(), c.righe);
        EXPECT_EQ(m.rows.front(), (AwardRow{c.prima, c.label}));
        EXPECT_EQ(m.rows.back().id, c.ultima);
        EXPECT_EQ(m.target, c.target);
        EXPECT_TRUE(m.bands.isEmpty());
        EXPECT_TRUE(m.sat_names.isEmpty());
        EXPECT_TRUE(m.stations.isEmpty());
        EXPECT_EQ(cell_status(m.cella("mixed", c.prima, "20m"), false), AwardStatus::none);
    }
    for (const char* a : {"DXCC", "VUCC", "WPX", "IOTA", "USACA", "WAJA"}) {
        const AwardModel m = compute_award({}, a);
        EXPECT_TRUE(m.rows.isEmpty()) << a;
        EXPECT_EQ(m.target, AWARD_INFO.value(a).target) << a;
    }
    EXPECT_EQ(AWARDS.size(), 10);
    for (const QString& a : AWARDS) EXPECT_TRUE(_KEYFN.contains(a) && AWARD_INFO.contains(a)) << a.toStdString();
}

TEST(AwardModello, WasContaSoloGliStatiUsaConDxccUsa) {
    const QsoList log = log_prova();
    const AwardModel m = compute_award(log, "WAS");
    EXPECT_EQ(m.bands, QStringList({"40m", "20m"}));
    EXPECT_EQ(m.cella("phone", "CA", "20m"), cella(1, 1, 0, 0));
    EXPECT_EQ(m.cella("cw", "CA", "40m"), cella(1, 0, 0, 1));
    EXPECT_EQ(m.cella("mixed", "CA", "40m"), cella(1, 0, 0, 1));
    // Alaska written "006" by the enrichment counts.
    EXPECT_EQ(m.cella("digital", "AK", "20m"), cella(1, 0, 1, 0));
    EXPECT_EQ(m.cella("mixed", "AK", "20m"), cella(1, 0, 1, 0));
    EXPECT_EQ(m.total_terr, 3);
    EXPECT_EQ(m.total_sat, 0);
    EXPECT_EQ(m.total_log, 14);
    ASSERT_EQ(m.stations.value("CA").size(), 2);
    EXPECT_EQ(m.stations.value("CA")[0],
              (AwardStation{"K6AAA", "20260105", "1200", "20m", "SSB", "phone", "lotw"}));
    EXPECT_EQ(m.stations.value("CA")[1], (AwardStation{"W6BBB", "20250310", "0800", "40m", "CW", "cw", "paper"}));
    EXPECT_FALSE(m.stations.contains("TX"));
    // Every row and used band present, empty cells included.
    EXPECT_EQ(m.cella("phone", "WY", "40m"), cella(0, 0, 0, 0));
    EXPECT_EQ(m.cella(1, m.indice_riga("CA"), m.bands.indexOf("20m")), cella(1, 1, 0, 0));
    EXPECT_EQ(m.cella("phone", "CA", "6m"), cella(0, 0, 0, 0));  // not a column
    EXPECT_EQ(m.cella("sat", "CA", "20m"), cella(0, 0, 0, 0));   // not a band view

    const AwardModel m250 = compute_award(log, "WAS250");
    EXPECT_EQ(m250.total_terr, 2);
    EXPECT_EQ(m250.bands, QStringList({"20m"}));
    EXPECT_EQ(m250.stations.value("CA").size(), 1);
}

TEST(AwardModello, DxccRigheDalLogInOrdineDiEtichetta) {
    const AwardModel m = compute_award(log_prova(), "DXCC");
    // Canada enriched ("001") and imported ("1") make one row; "canary
    // Islands" sorts after every upper-case label.
    EXPECT_EQ(ids(m), QStringList({"6", "1", "223", "230", "248", "339", "291", "29"}));
    EXPECT_EQ(etichette(m), QStringList({"Alaska", "Canada", "England", "Fed. Rep. of Germany", "Italy", "Japan",
                                         "United States", "canary Islands"}));
    // 4m is never a column; 6m was worked only by satellite.
    EXPECT_EQ(m.bands, QStringList({"40m", "20m", "15m", "10m", "2m"}));
    EXPECT_EQ(m.sat_names, QStringList({"SO-50", "(sconosciuto)", "AO-91", "RS-44"}));
    EXPECT_EQ(m.cella_sat("1", "SO-50"), cella(1, 1, 0, 0));
    EXPECT_EQ(m.cella_sat("223", "SO-50"), cella(1, 0, 0, 1));
    EXPECT_EQ(m.cella_sat("339", "(sconosciuto)"), cella(1, 0, 0, 1));
    EXPECT_EQ(m.cella_sat("248", "SO-50"), cella(0, 0, 0, 0));
    EXPECT_EQ(m.cella("phone", "1", "2m"), cella(1, 0, 0, 0));  // the satellite QSO is not on 2m
    EXPECT_EQ(m.cella("cw", "230", "10m"), cella(1, 1, 0, 0));
    EXPECT_EQ(m.total_terr, 7);
    EXPECT_EQ(m.total_sat, 5);
    EXPECT_EQ(m.total_log, 14);
    const QList<AwardStation> jp = m.stations.value("339");
    ASSERT_EQ(jp.size(), 2);
    EXPECT_EQ(jp[0].grp, "sat");
    EXPECT_EQ(jp[0].band, "6m");
    EXPECT_EQ(jp[1].call, "JA1HHH/P");
    EXPECT_EQ(jp[1].grp, "digital");
    EXPECT_EQ(m.stations.value("223").size(), 1);  // the 4m terrestrial QSO is not counted
}

TEST(AwardModello, EtichettaDelPrimoQsoContato) {
    const QsoList log = {nuovo_qso({{"dxcc", "248"}, {"band", "20m"}}),
                         nuovo_qso({{"dxcc", "248"}, {"band", "20m"}, {"country", "Italy"}}),
                         nuovo_qso({{"dxcc", "7"}, {"band", "20m"}, {"country", "B"}}),
                         nuovo_qso({{"dxcc", "8"}, {"band", "20m"}, {"country", "B"}}),
                         nuovo_qso({{"dxcc", "5"}, {"band", "20m"}, {"country", "B"}})};
    const AwardModel m = compute_award(log, "DXCC");
    // Equal labels keep the order in which the log first counted them.
    EXPECT_EQ(ids(m), QStringList({"7", "8", "5", "248"}));
    EXPECT_EQ(m.rows.back().label, "DXCC 248");
}

TEST(AwardModello, WacWazWpxIotaConteeWaja) {
    const QsoList log = log_prova();
    const AwardModel wac = compute_award(log, "WAC");
    EXPECT_EQ(ids(wac), WAC_CONTS);
    EXPECT_EQ(wac.cella("mixed", "EU", "10m"), cella(1, 1, 0, 0));
    EXPECT_EQ(wac.cella_sat("EU", "SO-50"), cella(1, 0, 0, 1));
    EXPECT_FALSE(wac.stations.contains("OC"));

    const AwardModel waz = compute_award(log, "WAZ");
    EXPECT_EQ(waz.rows[2], (AwardRow{"3", "Zona 3"}));
    EXPECT_EQ(waz.cella("mixed", "3", "20m").w + waz.cella("mixed", "3", "40m").w, 2);

    const AwardModel wpx = compute_award(log, "WPX");
    EXPECT_TRUE(ids(wpx).contains("JA1"));
    EXPECT_EQ(wpx.stations.value("JA1").size(), 2);  // JA1GGG by satellite and JA1HHH/P

    const AwardModel iota = compute_award(log, "IOTA");
    EXPECT_EQ(ids(iota), QStringList({"AF-004"}));

    const AwardModel cnty = compute_award(log, "USACA");
    EXPECT_EQ(ids(cnty), QStringList({"CA,Los Angeles"}));

    const AwardModel waja = compute_award(log, "WAJA");
    // A code and a name for the same prefecture make two rows.
    EXPECT_EQ(ids(waja), QStringList({"13", "Tokyo"}));
    EXPECT_EQ(etichette(waja), QStringList({"Tokyo", "Tokyo"}));
    EXPECT_EQ(waja.sat_names, QStringList({"(sconosciuto)"}));
}

TEST(AwardModello, VuccSoloBandeVhfESatelliteSullaSuaBanda) {
    const AwardModel m = compute_award(log_prova(), "VUCC");
    EXPECT_EQ(m.bands, QStringList({"6m", "2m", "70cm"}));
    EXPECT_TRUE(m.sat_names.isEmpty());
    EXPECT_EQ(m.cella_sat("FN03", "SO-50"), cella(0, 0, 0, 0));
    // FN03 on 2m: the satellite FM QSO (phone) and the terrestrial SSB one.
    EXPECT_EQ(m.cella("phone", "FN03", "2m"), cella(2, 1, 0, 0));
    EXPECT_EQ(m.cella("cw", "PM95", "6m"), cella(1, 0, 0, 1));
    EXPECT_EQ(m.cella("phone", "JN45", "70cm"), cella(2, 0, 0, 0));
    // The 4m satellite QSO and the HF grid make no row.
    EXPECT_EQ(ids(m), QStringList({"FN03", "JN45", "PM95"}));
    EXPECT_EQ(m.total_sat, 0);
    EXPECT_EQ(m.total_terr, 5);
    EXPECT_EQ(m.stations.value("FN03")[0].grp, "phone");
}

TEST(AwardModello, SatellitiPerNumeroPoiPrimaApparizione) {
    auto sat = [](const char* nome) {
        return nuovo_qso({{"dxcc", "248"}, {"prop_mode", "SAT"}, {"sat_name", nome}, {"band", "2m"}});
    };
    const QsoList log = {sat("RS-44"), sat("AO-7"), sat("ao-7 "), sat("QO-100"), sat("QO-100"), sat(""),
                         sat("FO-29")};
    const AwardModel m = compute_award(log, "DXCC");
    EXPECT_EQ(m.sat_names, QStringList({"AO-7", "QO-100", "RS-44", "(sconosciuto)", "FO-29"}));
    EXPECT_EQ(m.cella_sat("248", "AO-7").w, 2);
    EXPECT_TRUE(m.bands.isEmpty());
    EXPECT_EQ(m.total_sat, 7);
}

TEST(AwardModello, UnLettoreDatoDalChiamanteLeggeTuttiICampi) {
    // All fields read through the caller's reader: here every record is Italy on 20m.
    int letture = 0;
    const FieldReader lettore([&letture](const QsoRecord&, const QString& nome) {
        ++letture;
        if (nome == u"dxcc") return QStringLiteral("248");
        if (nome == u"band") return QStringLiteral("20m");
        return QString();
    });
    const AwardModel m = compute_award({nuovo_qso(), nuovo_qso()}, "DXCC", lettore);
    EXPECT_EQ(ids(m), QStringList({"248"}));
    EXPECT_EQ(m.cella("digital", "248", "20m").w, 2);
    EXPECT_GT(letture, 0);
}

TEST(AwardModello, OpzioniDelCalcoloGenerico) {
    // Fixed rows without an order: the ids sorted by code point; a fixed row
    // without a label takes the label its QSOs gave, else its id.
    OpzioniAward o;
    o.fixed_rows = QSet<QString>{"b", "A", "c"};
    o.row_labels = {{"c", "Gamma"}};
    o.band_whitelist = QSet<QString>{"20m"};
    o.include_sat = false;
    o.target = 7;
    const KeyFn chiave = [](const QsoRecord& q, const FieldReader& get) -> std::optional<AwardKey> {
        const QString s = get.testo(q, CampoAward::state);
        if (s.isEmpty()) return std::nullopt;
        return AwardKey{s, "Etichetta " + s};
    };
    const QsoList log = {nuovo_qso({{"state", "b"}, {"band", "20m"}}),
                         nuovo_qso({{"state", "z"}, {"band", "20m"}}),   // not a fixed row
                         nuovo_qso({{"state", "c"}, {"band", "40m"}}),   // band not allowed
                         nuovo_qso({{"state", "c"}, {"band", "20m"}, {"prop_mode", "SAT"}, {"sat_name", "AO-7"}})};
    const AwardModel m = _compute_generic(log, chiave, FieldReader{}, o);
    EXPECT_EQ(m.rows, (QList<AwardRow>{{"A", "A"}, {"b", "Etichetta b"}, {"c", "Gamma"}}));
    EXPECT_EQ(m.bands, QStringList({"20m"}));
    EXPECT_TRUE(m.sat_names.isEmpty());
    EXPECT_EQ(m.cella("digital", "c", "20m").w, 1);  // the satellite QSO counts on its band
    EXPECT_EQ(m.total_terr, 2);
    EXPECT_EQ(m.target, 7);
    EXPECT_EQ(m.total_log, 4);
}

namespace {

// The test log and a generated one of real shape, with the odd forms a log
// can hold (blanks, lower case, three-digit DXCC numbers, upper-case names).
QsoList log_vario() {
    QsoList log = log_prova();
    log << bench::log_realistico(3000, 11);
    log << nuovo_qso({{"call", " ea8/dl1abc "}, {"qso_date", " 20260105"}, {"time_on", "0101"}, {"band", " 6M "},
                      {"mode", "fm"}, {"dxcc", " 291 "}, {"state", " ny"}, {"cnty", "ny;albany"}, {"iota", "eu 5"},
                      {"gridsquare", "jj00aa"}, {"cont", " eu"}, {"cqz", "05"}});
    log << nuovo_qso({{"CALL", "JA1ZZZ"}, {"BAND", "2M"}, {"MODE", "SSB"}, {"DXCC", "339"}, {"STATE", "JP-013"},
                      {"CNTY", "MA/MIDDLESEX"}, {"IOTA", "AS-007"}, {"GRIDSQUARE", "PM95"}});
    log << nuovo_qso({{"call", "QA1\u00c9"}, {"band", "20m"}, {"mode", "CW"}, {"dxcc", "006"}, {"state", "\u0131l"},
                      {"gridsquare", "\u00e9j00"}, {"iota", "\u00e9u-1"}});
    return log;
}

void uguali(const AwardModel& a, const AwardModel& b, const QString& award) {
    ASSERT_EQ(a.rows, b.rows) << qPrintable(award);
    EXPECT_EQ(a.bands, b.bands) << qPrintable(award);
    EXPECT_EQ(a.sat_names, b.sat_names) << qPrintable(award);
    EXPECT_EQ(a.total_terr, b.total_terr) << qPrintable(award);
    EXPECT_EQ(a.total_sat, b.total_sat) << qPrintable(award);
    for (qsizetype r = 0; r < a.rows.size(); ++r) {
        for (int g = 0; g < 4; ++g)
            for (qsizetype c = 0; c < a.bands.size(); ++c) EXPECT_EQ(a.cella(g, r, c), b.cella(g, r, c)) << qPrintable(award);
        for (qsizetype c = 0; c < a.sat_names.size(); ++c) EXPECT_EQ(a.cella_sat(r, c), b.cella_sat(r, c));
        EXPECT_EQ(a.stations.value(a.rows[r].id), b.stations.value(a.rows[r].id)) << qPrintable(award);
    }
}

}  // namespace

TEST(AwardModello, LaLetturaPreparataELetturaDelChiamanteDannoLoStessoModello) {
    // The engine's own reading (records prepared once, texts packed) against
    // the reading of a caller's getter, field by field and copied.
    const QsoList log = log_vario();
    for (const QString& a : AWARDS) uguali(compute_award(log, a), compute_award(log, a, FieldReader(_default_getter)), a);
}

TEST(AwardModello, IlTestRapidoNonScartaMaiUnQsoCheConta) {
    // The quick test of an award passes every QSO that its key counts.
    const QsoList log = log_vario();
    const FieldReader get;
    for (const QString& a : AWARDS) {
        const ChiaveAward c = chiave_vista_award(a);
        ASSERT_TRUE(c.chiave) << qPrintable(a);
        if (!c.filtro) continue;
        int contati = 0;
        for (const QsoPtr& q : log) {
            // VUCC counts a grid only on its own bands.
            const bool banda = a != u"VUCC" || VUCC_BANDS.contains(q->get(u"band").trimmed().toLower()) ||
                               VUCC_BANDS.contains(q->get(u"BAND").trimmed().toLower());
            if (!banda || !_KEYFN.value(a)(*q, get)) continue;
            ++contati;
            EXPECT_TRUE(c.filtro(*q, get)) << qPrintable(a) << " " << qPrintable(q->get(u"call"));
        }
        EXPECT_GT(contati, 0) << qPrintable(a);
    }
    EXPECT_FALSE(chiave_vista_award("XYZ").chiave);
}

TEST(AwardModello, LeStazioniTengonoILoroTestiInOgniForma) {
    // Short texts are packed, longer or non-ASCII ones kept apart: both come
    // back in the station's form (call and mode upper-cased, band lower-cased,
    // all trimmed).
    struct Caso {
        const char *call, *data, *ora, *banda, *modo, *prop;
        AwardStation atteso;
    };
    const Caso casi[] = {
        {" dl1abc/p ", "20240101", " 1200 ", "20M", "ssb", "", {"DL1ABC/P", "20240101", "1200", "20m", "SSB", "phone", "work"}},
        {"ea8/dl1abc", "20240102", "120030", "40m", "Cw", "", {"EA8/DL1ABC", "20240102", "120030", "40m", "CW", "cw", "work"}},
        {"qa1\u00e9", "20240103", "0000", "10m", "ft8", "", {"QA1\u00c9", "20240103", "0000", "10m", "FT8", "digital", "work"}},
        {"qb2\u00dfx", "2024-01-04", "", "2M", "fm", "SAT", {"QB2SSX", "2024-01-04", "", "2m", "FM", "sat", "work"}},
        {"k1abcdefghij", "20240105", "2359", " 6m", "mfsk", "", {"K1ABCDEFGHIJ", "20240105", "2359", "6m", "MFSK", "digital", "work"}},
        {"", "", "", "13CM", "", "sat", {"", "", "", "13cm", "", "sat", "work"}},
    };
    QsoList log;
    for (const Caso& c : casi)
        log << nuovo_qso({{"call", c.call}, {"qso_date", c.data}, {"time_on", c.ora}, {"band", c.banda},
                          {"mode", c.modo}, {"prop_mode", c.prop}, {"dxcc", "248"}, {"country", "Italy"}});
    QList<AwardStation> attese;
    for (const Caso& c : casi) attese << c.atteso;
    EXPECT_EQ(compute_award(log, "DXCC").stations.value("248"), attese);
    EXPECT_EQ(compute_award(log, "DXCC", FieldReader(_default_getter)).stations.value("248"), attese);
}
