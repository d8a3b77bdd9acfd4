// The LoTW alignment: key, policies, comparison, writing, report reading.

#include "net/lotw_align.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace zok;
using namespace zok::lotw_align;

namespace {

QsoPtr q(std::initializer_list<std::pair<QString, QString>> campi) { return nuovo_qso(campi); }

const Politiche& tutte(const QString& p) {
    static QHash<QString, Politiche> cache;
    if (!cache.contains(p)) {
        Politiche m;
        for (const CampoLotw& c : CAMPI_LOTW) m.insert(QString::fromLatin1(c.campo), p);
        cache.insert(p, m);
    }
    return cache[p];
}

}  // namespace

TEST(LotwAlign, CampiEPoliticheDiPartenza) {
    ASSERT_EQ(CAMPI_LOTW.size(), 10);
    EXPECT_EQ(campi_default(), (QStringList{"dxcc", "country", "pfx", "cont", "cqz", "ituz", "state", "cnty",
                                            "gridsquare", "iota"}));
    const Politiche p = politiche_default();
    EXPECT_EQ(p.value("dxcc"), "overwrite");
    EXPECT_EQ(p.value("cnty"), "overwrite");
    EXPECT_EQ(p.value("gridsquare"), "fill");
    EXPECT_EQ(p.value("iota"), "fill");
    EXPECT_EQ(_POLITICHE, (QStringList{"overwrite", "fill", "skip"}));
    ASSERT_EQ(_FREQ_RANGES.size(), 23);
}

TEST(LotwAlign, Decidi) {
    struct Caso {
        const char* vecchio;
        const char* nuovo;
        const char* politica;
        std::optional<QString> atteso;
    } casi[] = {
        {"", "CA", "overwrite", QStringLiteral("CA")},
        {"NY", " CA ", "overwrite", QStringLiteral("CA")},
        {"ca", "CA", "overwrite", std::nullopt},  // equal ignoring case
        {"NY", "", "overwrite", std::nullopt},
        {"NY", "CA", "fill", std::nullopt},
        {"  ", "CA", "fill", QStringLiteral("CA")},
        {"", "CA", "skip", std::nullopt},
        {"NY", "CA", "strana", QStringLiteral("CA")},  // an unknown policy acts as overwrite
    };
    for (const Caso& c : casi)
        EXPECT_EQ(_decidi(QString::fromUtf8(c.vecchio), QString::fromUtf8(c.nuovo), QString::fromUtf8(c.politica)),
                  c.atteso)
            << c.vecchio << "/" << c.nuovo << "/" << c.politica;
}

TEST(LotwAlign, Chiave) {
    const Chiave k = _chiave(*q({{"CALL", " w1aw "}, {"QSO_DATE", "20240101 "}, {"FREQ", "14,074"},
                                 {"MODE", "mfsk"}, {"SUBMODE", "ft4"}}));
    EXPECT_EQ(k.call, "W1AW");
    EXPECT_EQ(k.data, "20240101");
    EXPECT_EQ(k.banda, "20M");
    EXPECT_EQ(k.modo, "FT4");
    EXPECT_EQ(_banda(*q({{"band", "20m"}, {"freq", "7.0"}})), "20M");
    EXPECT_EQ(_valore_locale(*q({{"STATE", " CA "}}), "state"), "CA");
    EXPECT_EQ(_valore_locale(*q({{"state", "NY"}, {"STATE", "CA"}}), "state"), "NY");
    EXPECT_TRUE(_date_vicine("20240101", "20240103", 2));
    EXPECT_FALSE(_date_vicine("20240101", "20240103"));
}

TEST(LotwAlign, AbbinamentoTabella) {
    struct Caso {
        QsoPtr log;
        QsoPtr lotw;
        bool abbina;
        const char* nome;
    } casi[] = {
        {q({{"call", "K1A"}, {"qso_date", "20240101"}, {"band", "20m"}, {"mode", "CW"}}),
         q({{"call", "K1A"}, {"qso_date", "20240101"}, {"band", "20M"}, {"mode", "CW"}, {"state", "CA"}}), true,
         "20m/20M"},
        {q({{"call", "K1A"}, {"qso_date", "20240101"}, {"freq", "14,074"}, {"mode", "CW"}}),
         q({{"call", "K1A"}, {"qso_date", "20240101"}, {"band", "20M"}, {"mode", "CW"}, {"state", "CA"}}), true,
         "comma"},
        {q({{"call", "K1A"}, {"qso_date", "20240101"}, {"band", "20M"}, {"mode", "FT4"}}),
         q({{"call", "K1A"}, {"qso_date", "20240101"}, {"band", "20M"}, {"mode", "MFSK"}, {"submode", "FT4"},
            {"state", "CA"}}),
         true, "MFSK/FT4"},
        {q({{"call", "K1A"}, {"qso_date", "20240101"}, {"band", "20M"}, {"mode", "USB"}}),
         q({{"call", "K1A"}, {"qso_date", "20240101"}, {"band", "20M"}, {"mode", "SSB"}, {"state", "CA"}}), true,
         "USB/SSB"},
        {q({{"call", "K1A"}, {"qso_date", "20240101"}, {"band", "20M"}, {"mode", "AM"}}),
         q({{"call", "K1A"}, {"qso_date", "20240101"}, {"band", "20M"}, {"mode", "SSB"}, {"state", "CA"}}), false,
         "AM/SSB"},
        {q({{"call", "K1A"}, {"qso_date", "20240101"}, {"band", "20M"}, {"mode", "CW"}}),
         q({{"call", "K1A"}, {"qso_date", "20240102"}, {"band", "20M"}, {"mode", "CW"}, {"state", "CA"}}), true,
         "next day"},
        {q({{"call", "K1A"}, {"band", "20M"}, {"mode", "CW"}}),
         q({{"call", "K1A"}, {"band", "20M"}, {"mode", "CW"}, {"state", "CA"}}), false, "no date"},
    };
    for (const Caso& c : casi) {
        const Allineamento a = calcola_allineamento({c.log}, {c.lotw}, {"state"}, politiche_default());
        EXPECT_EQ(a.stats.match, c.abbina ? 1 : 0) << c.nome;
        EXPECT_EQ(a.stats.senza_match, c.abbina ? 0 : 1) << c.nome;
        EXPECT_EQ(a.diff.size(), c.abbina ? 1 : 0) << c.nome;
        EXPECT_FALSE(c.log->contiene(u"state")) << c.nome;  // the comparison changes nothing
    }
}

TEST(LotwAlign, EsattoVinceSulVicino) {
    auto ieri = q({{"call", "K1A"}, {"qso_date", "20231231"}, {"band", "20M"}, {"mode", "CW"}});
    auto oggi = q({{"call", "K1A"}, {"qso_date", "20240101"}, {"band", "20M"}, {"mode", "CW"}});
    auto lotw = q({{"call", "K1A"}, {"qso_date", "20240101"}, {"band", "20M"}, {"mode", "CW"}, {"cqz", "5"}});
    const Allineamento a = calcola_allineamento({ieri, oggi}, {lotw}, campi_default(), politiche_default());
    ASSERT_EQ(a.diff.size(), 1);
    EXPECT_EQ(a.diff[0].qso, oggi);
}

TEST(LotwAlign, DueQsoUgualiEUltimaRigaVince) {
    auto a1 = q({{"call", "K1A"}, {"qso_date", "20240101"}, {"band", "20M"}, {"mode", "CW"}, {"state", "ca"}});
    auto a2 = q({{"call", "K1A"}, {"qso_date", "20240101"}, {"band", "20M"}, {"mode", "CW"}});
    auto l1 = q({{"call", "K1A"}, {"qso_date", "20240101"}, {"band", "20M"}, {"mode", "CW"}, {"state", "CA"},
                 {"cnty", "CA,LOS ANGELES"}, {"dxcc", "291"}});
    auto l2 = q({{"call", "K1A"}, {"qso_date", "20240101"}, {"band", "20M"}, {"mode", "CW"}, {"state", "NV"}});
    const Allineamento r = calcola_allineamento({a1, a2}, {l1, l2}, campi_default(), politiche_default());
    EXPECT_EQ(r.stats.match, 2);
    EXPECT_EQ(r.stats.senza_match, 0);
    // a1: dxcc, cnty (state equal ignoring case); a2: dxcc, state, cnty; then l2: state on both.
    EXPECT_EQ(r.stats.modifiche, 7);
    EXPECT_EQ(r.stats.per_campo, (QList<QPair<QString, int>>{{"dxcc", 2}, {"cnty", 2}, {"state", 3}}));
    for (const AlignmentChange& c : r.diff) EXPECT_EQ(c.call, "K1A");
    const AlignmentChange& ultima = r.diff.last();
    EXPECT_EQ(ultima.campo, "state");
    EXPECT_EQ(ultima.old, "");  // the value before any change
    EXPECT_EQ(applica_allineamento(r.diff), 7);
    EXPECT_EQ(a1->get(u"state"), "NV");
    EXPECT_EQ(a2->get(u"state"), "NV");
    EXPECT_EQ(a2->get(u"cnty"), "CA,LOS ANGELES");
}

TEST(LotwAlign, PoliticheFillESkip) {
    auto log = q({{"call", "K1A"}, {"qso_date", "20240101"}, {"band", "20M"}, {"mode", "CW"},
                  {"gridsquare", "FN31"}, {"cqz", "4"}});
    auto lotw = q({{"call", "K1A"}, {"qso_date", "20240101"}, {"band", "20M"}, {"mode", "CW"},
                   {"gridsquare", "FN42"}, {"iota", "NA-001"}, {"cqz", "5"}, {"ituz", "8"}});
    Politiche p = politiche_default();
    p["ituz"] = "skip";
    const Allineamento r = calcola_allineamento({log}, {lotw}, campi_default(), p);
    QStringList campi;
    for (const AlignmentChange& c : r.diff) campi << c.campo;
    EXPECT_EQ(campi, (QStringList{"cqz", "iota"}));  // gridsquare is filled only when empty
    // A field missing from the map counts as skip; a field not chosen is never compared.
    EXPECT_TRUE(calcola_allineamento({log}, {lotw}, {"cqz"}, Politiche{}).diff.isEmpty());
    EXPECT_TRUE(calcola_allineamento({log}, {lotw}, {"ituz"}, tutte("overwrite")).diff.size() == 1);
    EXPECT_TRUE(calcola_allineamento({log}, {lotw}, {}, tutte("overwrite")).diff.isEmpty());
}

TEST(LotwAlign, LeggiRapporto) {
    QFile f(QStringLiteral(ZOK_TEST_DATA "/lotw_report.adi"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QsoList r = parse_lotw_adif(QString::fromUtf8(f.readAll()));
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0]->get(u"call"), "W1AW");
    EXPECT_EQ(r[0]->get(u"app_lotw_rxqso"), "2024-01-01 09:00:00");  // the comment after "//" is not the value
    EXPECT_EQ(r[1]->get(u"time_on"), "0800");
    EXPECT_TRUE(parse_lotw_adif("   \n").isEmpty());
    EXPECT_TRUE(parse_lotw_adif("<html>Errore</html>").isEmpty() ||
                parse_lotw_adif("<html>Errore</html>").first()->get(u"call").isEmpty());
}

TEST(LotwAlign, RapportoConCampiDiDettaglio) {
    const QString testo = QStringLiteral(
        "<PROGRAMID:4>LoTW\n<eoh>\n"
        "<CALL:4>K1AB<BAND:3>20M<MODE:4>MFSK<SUBMODE:3>FT4<QSO_DATE:8>20230615<QSL_RCVD:1>Y\n"
        "<DXCC:3>291 // UNITED STATES OF AMERICA\n<COUNTRY:24>UNITED STATES OF AMERICA\n"
        "<APP_LoTW_DXCC_ENTITY_STATUS:7>Current\n<PFX:2>K1\n<CONT:2>NA\n<CQZ:2>05\n<ITUZ:2>08\n"
        "<STATE:2>MA // Massachusetts\n<CNTY:12>MA,MIDDLESEX // Middlesex\n<GRIDSQUARE:6>FN42aa\n<eor>\n");
    const QsoList r = parse_lotw_adif(testo);
    ASSERT_EQ(r.size(), 1);
    auto log = q({{"call", "K1AB"}, {"qso_date", "20230615"}, {"band", "20m"}, {"mode", "FT4"}, {"state", "ma"},
                  {"gridsquare", "FN42"}});
    const Allineamento a = calcola_allineamento({log}, r, campi_default(), politiche_default());
    QStringList righe;
    for (const AlignmentChange& c : a.diff) righe << c.campo + "=" + c.nuovo;
    EXPECT_EQ(righe, (QStringList{"dxcc=291", "country=UNITED STATES OF AMERICA", "pfx=K1", "cont=NA", "cqz=05",
                                  "ituz=08", "cnty=MA,MIDDLESEX"}));
}
