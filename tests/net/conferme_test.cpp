// The confirmation merge and the download windows' small rules.

#include "net/conferme.h"
#include "net/lotw_align.h"
#include "utils/adif.h"

#include <QDate>
#include <QFile>

#include <gtest/gtest.h>

using namespace zok;

namespace {

QsoPtr q(std::initializer_list<std::pair<QString, QString>> campi) { return nuovo_qso(campi); }

}  // namespace

TEST(BandaMerge, TabellaDiCasi) {
    struct Caso {
        const char* freq;
        const char* banda;
    } casi[] = {
        {"14.074", "20M"},   {"14,074", "20M"},  {" 7.0 ", "40M"},   {"7.3", "40M"},      {"7.31", ""},
        {"5.3", "60M"},      {"5.0", "60M"},     {"0.1357", "2190M"}, {"10489.5", "3CM"}, {"222.1", "1.25M"},
        {"432.100", "70CM"}, {"abc", ""},        {"", ""},           {"13.9", ""},         {"1.8", "160M"},
    };
    for (const Caso& c : casi)
        EXPECT_EQ(_banda_da_freq_merge(QString::fromUtf8(c.freq)), QString::fromUtf8(c.banda)) << c.freq;
}

TEST(ModoMerge, TabellaDiCasi) {
    struct Caso {
        const char* modo;
        const char* sub;
        const char* atteso;
    } casi[] = {
        {"USB", "", "SSB"},   {"lsb", "", "SSB"},    {"SSB", "", "SSB"},   {"MFSK", "FT4", "FT4"},
        {"mfsk", "ft8", "FT8"}, {"MFSK", "JS8", "JS8"}, {"MFSK", "VARA", "VARA"}, {"MFSK", "FT2", "FT2"},
        {"MFSK", "Q65", "MFSK"}, {"AM", "", "AM"},   {"FM", "", "FM"},     {" cw ", "", "CW"}, {"", "", ""},
    };
    for (const Caso& c : casi)
        EXPECT_EQ(_normalizza_modo_merge(QString::fromUtf8(c.modo), QString::fromUtf8(c.sub)),
                  QString::fromUtf8(c.atteso))
            << c.modo << "/" << c.sub;
}

TEST(DateVicine, UnGiornoDiTolleranza) {
    EXPECT_TRUE(_date_vicine("20231231", "20240101"));
    EXPECT_TRUE(_date_vicine("20240229", "20240301"));
    EXPECT_FALSE(_date_vicine("20240101", "20240103"));
    EXPECT_TRUE(_date_vicine("xx", " xx "));
    EXPECT_FALSE(_date_vicine("2024010", "20240101"));
    EXPECT_FALSE(_date_vicine("20241340", "20241341"));  // not dates, not equal
}

TEST(NormalizzaData, EntrambeLeForme) {
    struct Caso {
        const char* in;
        const char* lotw;
        const char* adif;
    } casi[] = {
        {"01/02/2024", "2024-02-01", "20240201"}, {"2024-02-01", "2024-02-01", "20240201"},
        {"2024/02/01", "2024-02-01", "20240201"}, {"20240201", "2024-02-01", "20240201"},
        {"20240201 1200", "2024-02-01", "20240201"}, {"  ", "", ""},
        {"1/2/2024", "1/2/2024", "1/2/2024"},     {"ieri", "ieri", "ieri"},
        {"2024-99-99", "2024-99-99", "20249999"},
    };
    for (const Caso& c : casi) {
        EXPECT_EQ(_normalizza_data_download(QString::fromUtf8(c.in), FormaData::LoTW), QString::fromUtf8(c.lotw)) << c.in;
        EXPECT_EQ(_normalizza_data_download(QString::fromUtf8(c.in), FormaData::Adif), QString::fromUtf8(c.adif)) << c.in;
    }
}

TEST(ContaEor, OgniFormaDiLettere) {
    EXPECT_EQ(conta_eor("<EOH><call:4>W1AW<eor>\n<CALL:3>K1A<EoR><CALL:2>X<EOR>"), 3);
    EXPECT_EQ(conta_eor("no qso found"), 0);
    EXPECT_EQ(conta_eor(""), 0);
}

TEST(Merge, PassoEsattoPrimaDelPassoVicino) {
    auto ieri = q({{"call", "W1AW"}, {"qso_date", "20231231"}, {"band", "20m"}, {"mode", "FT8"}});
    auto oggi = q({{"call", "W1AW"}, {"qso_date", "20240101"}, {"band", "20M"}, {"mode", "FT8"}});
    QsoList log{ieri, oggi};
    auto conf = q({{"call", "w1aw"}, {"qso_date", "20240101"}, {"band", "20M"}, {"mode", "FT8"},
                   {"qslrdate", "20240105"}});
    const EsitoMerge e = _merge_download_in_log(log, {conf}, "lotw_qsl_rcvd", "lotw_qslrdate");
    EXPECT_EQ(e.abbinati, 1);
    EXPECT_TRUE(e.senza_match.isEmpty());
    EXPECT_TRUE(e.modificato);
    EXPECT_EQ(oggi->get(u"lotw_qsl_rcvd"), "Y");
    EXPECT_EQ(oggi->get(u"lotw_qslrdate"), "20240105");
    EXPECT_FALSE(ieri->contiene(u"lotw_qsl_rcvd"));

    // Without the exact date, the QSO of the day before matches (across midnight).
    QsoList solo_ieri{ieri};
    const EsitoMerge e2 = _merge_download_in_log(solo_ieri, {conf}, "lotw_qsl_rcvd", "lotw_qslrdate");
    EXPECT_EQ(e2.abbinati, 1);
    EXPECT_EQ(ieri->get(u"lotw_qsl_rcvd"), "Y");
}

TEST(Merge, ChiaviEquivalenti) {
    struct Caso {
        QsoPtr log;
        QsoPtr conf;
        bool abbina;
        const char* nome;
    } casi[] = {
        {q({{"call", "K1A"}, {"qso_date", "20240101"}, {"band", "20M"}, {"mode", "USB"}}),
         q({{"call", "K1A"}, {"qso_date", "20240101"}, {"band", "20M"}, {"mode", "SSB"}}), true, "USB/SSB"},
        {q({{"call", "K1A"}, {"qso_date", "20240101"}, {"band", "20M"}, {"mode", "MFSK"}, {"submode", "FT4"}}),
         q({{"call", "K1A"}, {"qso_date", "20240101"}, {"band", "20M"}, {"mode", "FT4"}}), true, "MFSK/FT4"},
        {q({{"call", "K1A"}, {"qso_date", "20240101"}, {"freq", "14,074"}, {"mode", "FT8"}}),
         q({{"call", "K1A"}, {"qso_date", "20240101"}, {"band", "20M"}, {"mode", "FT8"}}), true, "freq comma"},
        {q({{"call", "K1A"}, {"qso_date", "20240101"}, {"band", "20M"}, {"mode", "AM"}}),
         q({{"call", "K1A"}, {"qso_date", "20240101"}, {"band", "20M"}, {"mode", "SSB"}}), false, "AM/SSB"},
        {q({{"call", "K1A"}, {"qso_date", "20240101"}, {"band", "40M"}, {"mode", "CW"}}),
         q({{"call", "K1A"}, {"qso_date", "20240101"}, {"band", "20M"}, {"mode", "CW"}}), false, "band"},
        {q({{"CALL", "K1A"}, {"QSO_DATE", "20240101"}, {"BAND", "20M"}, {"MODE", "CW"}}),
         q({{"call", " k1a "}, {"qso_date", "20240101 "}, {"band", "20m"}, {"mode", "cw"}}), true, "upper names"},
        {q({{"call", "K1A"}, {"qso_date", "20240101"}, {"band", "20M"}, {"mode", "CW"}}),
         q({{"call", "K1A"}, {"qso_date", "20240103"}, {"band", "20M"}, {"mode", "CW"}}), false, "two days"},
        {q({{"call", ""}, {"qso_date", "20240101"}, {"band", "20M"}, {"mode", "CW"}}),
         q({{"call", ""}, {"qso_date", "20240101"}, {"band", "20M"}, {"mode", "CW"}}), false, "no call"},
        {q({{"call", "K1A"}, {"band", "20M"}, {"mode", "CW"}}),
         q({{"call", "K1A"}, {"band", "20M"}, {"mode", "CW"}}), false, "no date in the log"},
    };
    for (const Caso& c : casi) {
        const EsitoMerge e = _merge_download_in_log({c.log}, {c.conf}, "eqsl_qsl_rcvd", "eqsl_qslrdate");
        EXPECT_EQ(e.abbinati, c.abbina ? 1 : 0) << c.nome;
        EXPECT_EQ(e.senza_match.size(), c.abbina ? 0 : 1) << c.nome;
        EXPECT_EQ(c.log->get(u"eqsl_qsl_rcvd"), c.abbina ? "Y" : "") << c.nome;
    }
}

TEST(Merge, DataDiConfermaEZeri) {
    struct Caso {
        std::vector<std::pair<QString, QString>> date;
        const char* attesa;
    } casi[] = {
        {{{"qslrdate", "20240110"}, {"lotw_qslrdate", "20240111"}}, "20240110"},
        {{{"lotw_qslrdate", " 20240111 "}, {"eqsl_qslrdate", "20240112"}}, "20240111"},
        {{{"eqsl_qslrdate", "20240112"}}, "20240112"},
        {{{"qslrdate", "00000000"}}, "19990101"},
        {{}, "19990101"},
    };
    for (const Caso& c : casi) {
        auto log = q({{"call", "K1A"}, {"qso_date", "20240101"}, {"band", "20M"}, {"mode", "CW"},
                      {"lotw_qslrdate", "19990101"}});
        auto conf = q({{"call", "K1A"}, {"qso_date", "20240101"}, {"band", "20M"}, {"mode", "CW"}});
        for (const auto& [k, v] : c.date) conf->set(k, v);
        _merge_download_in_log({log}, {conf}, "lotw_qsl_rcvd", "lotw_qslrdate");
        EXPECT_EQ(log->get(u"lotw_qsl_rcvd"), "Y");
        EXPECT_EQ(log->get(u"lotw_qslrdate"), QString::fromUtf8(c.attesa));
    }
}

TEST(Merge, DueQsoUgualiEPiuConferme) {
    auto a = q({{"call", "K1A"}, {"qso_date", "20240101"}, {"band", "20M"}, {"mode", "CW"}});
    auto b = q({{"call", "K1A"}, {"qso_date", "20240101"}, {"band", "20M"}, {"mode", "CW"}});
    auto c1 = q({{"call", "K1A"}, {"qso_date", "20240101"}, {"band", "20M"}, {"mode", "CW"}, {"qslrdate", "20240201"}});
    auto c2 = q({{"call", "K1A"}, {"qso_date", "20240101"}, {"band", "20M"}, {"mode", "CW"}, {"qslrdate", "20240301"}});
    auto c3 = q({{"call", "K1A"}, {"qso_date", "20240101"}, {"band", "20M"}, {"mode", "CW"}});
    auto estraneo = q({{"call", "ZZ9Z"}, {"qso_date", "20240101"}, {"band", "20M"}, {"mode", "CW"}});
    auto senza_call = q({{"qso_date", "20240101"}, {"band", "20M"}, {"mode", "CW"}});
    const EsitoMerge e =
        _merge_download_in_log({a, b}, {c1, estraneo, c2, senza_call, c3}, "lotw_qsl_rcvd", "lotw_qslrdate");
    EXPECT_EQ(e.abbinati, 3);
    ASSERT_EQ(e.senza_match.size(), 2);
    EXPECT_EQ(e.senza_match[0], estraneo);
    EXPECT_EQ(e.senza_match[1], senza_call);
    for (const auto& r : {a, b}) {
        EXPECT_EQ(r->get(u"lotw_qsl_rcvd"), "Y");
        EXPECT_EQ(r->get(u"lotw_qslrdate"), "20240301");  // the last one that carried a date
    }
}

TEST(Merge, NessunCambioNessunSegno) {
    auto a = q({{"call", "K1A"}, {"qso_date", "20240101"}, {"band", "20M"}, {"mode", "CW"},
                {"lotw_qsl_rcvd", "Y"}, {"lotw_qslrdate", "20240201"}});
    auto c = q({{"call", "K1A"}, {"qso_date", "20240101"}, {"band", "20M"}, {"mode", "CW"}, {"qslrdate", "20240201"}});
    const EsitoMerge e = _merge_download_in_log({a}, {c}, "lotw_qsl_rcvd", "lotw_qslrdate");
    EXPECT_EQ(e.abbinati, 1);
    EXPECT_FALSE(e.modificato);
}

TEST(Merge, RapportoLotwVero) {
    QFile f(QStringLiteral(ZOK_TEST_DATA "/lotw_report.adi"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString testo = QString::fromUtf8(f.readAll());
    EXPECT_EQ(conta_eor(testo), 2);
    QsoList scaricati = leggi_adif_sicuro(testo);
    minuscola_campi(scaricati);
    ASSERT_EQ(scaricati.size(), 2);
    auto w1aw = q({{"call", "W1AW"}, {"qso_date", "20231231"}, {"band", "20m"}, {"mode", "MFSK"}, {"submode", "FT8"}});
    const EsitoMerge e = _merge_download_in_log({w1aw}, scaricati, "lotw_qsl_rcvd", "lotw_qslrdate");
    EXPECT_EQ(e.abbinati, 1);
    ASSERT_EQ(e.senza_match.size(), 1);
    EXPECT_EQ(e.senza_match[0]->get(u"call"), "JA1RL");
    EXPECT_EQ(w1aw->get(u"lotw_qslrdate"), "20240101");
}

TEST(MinuscolaCampi, OrdineTenuto) {
    QsoList l{q({{"CALL", "K1A"}, {"QSO_Date", "20240101"}, {"band", "20M"}})};
    minuscola_campi(l);
    EXPECT_EQ(l[0]->nomi(), (QStringList{"call", "qso_date", "band"}));
    EXPECT_EQ(l[0]->get(u"call"), "K1A");
}

TEST(EqslFiltri, CinquePartiEConfermati) {
    auto r = [](const char* call, const char* ora, const char* rcvd) {
        return q({{"call", call}, {"qso_date", "20240101"}, {"time_on", ora}, {"band", "20m"}, {"mode", "ssb"},
                  {"qsl_rcvd", rcvd}});
    };
    QsoList in{r("K1A", "1200", ""), r(" k1a ", "1200", "N"), r("K1A", "1201", ""), r("", "1200", ""),
               r("K2B", "1200", "y"), r("K3C", "1300", "")};
    EXPECT_EQ(senza_ripetizioni_eqsl(in).size(), 4);  // K1A 1200, K1A 1201, K2B, K3C
    const QsoList nc = eqsl_non_confermati(in);
    ASSERT_EQ(nc.size(), 3);
    EXPECT_EQ(nc[0], in[0]);
    EXPECT_EQ(nc[1], in[2]);
    EXPECT_EQ(nc[2], in[5]);
}

namespace {

// The rule of the merge as it is written, one download record at a time over
// the whole log: the exact pass, else the pass a day apart.
struct LogModello {
    QsoList log;
    QList<lotw_align::Chiave> chiavi;
    explicit LogModello(const QsoList& l) : log(l) {
        for (const QsoPtr& q : log) chiavi << lotw_align::_chiave(*q);
    }
    QList<const QsoRecord*> abbinati(const QsoRecord& r) const {
        const lotw_align::Chiave k = lotw_align::_chiave(r);
        QList<const QsoRecord*> esatti, vicini;
        for (qsizetype i = 0; i < log.size(); ++i) {
            const lotw_align::Chiave& c = chiavi[i];
            if (c.call.isEmpty() || c.data.isEmpty() || c.call != k.call || c.banda != k.banda || c.modo != k.modo)
                continue;
            if (c.data == k.data) esatti << log[i].get();
            if (_date_vicine(c.data, k.data)) vicini << log[i].get();
        }
        return esatti.isEmpty() ? vicini : esatti;
    }
};

}  // namespace

TEST(Merge, UnaChiamataCheDominaDaGliStessiAbbinamentiDellaRegola) {
    // A log where one call has thousands of QSOs on few bands and modes, with
    // repeats, QSOs across midnight, dates that do not read as days and QSOs
    // without a band but with a frequency; downloads that match exactly, a
    // day apart, two days apart, on another band, or nothing.
    QsoList log;
    const char* bande[] = {"20m", "40M", "", "15m"};
    const char* modi[] = {"FT8", "USB", "MFSK", "CW"};
    for (int i = 0; i < 3000; ++i) {
        const QDate d = QDate(2020, 1, 1).addDays(i / 7);
        log << q({{"call", i % 5 ? "K1DOM" : (i % 2 ? "k1dom " : "DL1XYZ")},
                  {"qso_date", i % 97 == 0 ? QStringLiteral("2020-01-0%1").arg(i % 9) : d.toString("yyyyMMdd")},
                  {"band", bande[i % 4]}, {"freq", i % 4 == 2 ? "14.074" : ""}, {"mode", modi[(i / 3) % 4]},
                  {"submode", (i / 3) % 4 == 2 ? "FT4" : ""}});
    }
    log << log[10] << log[20];  // the same records twice
    QsoList scaricati;
    for (int i = 0; i < 1500; ++i) {
        const QsoRecord& base = *log[(i * 7) % log.size()];
        const int scarto = i % 5 == 0 ? 1 : i % 11 == 0 ? -1 : i % 13 == 0 ? 2 : 0;
        QString data = base.get(u"qso_date");
        if (scarto) data = QDate::fromString(data, "yyyyMMdd").addDays(scarto).toString("yyyyMMdd");
        scaricati << q({{"call", base.get(u"call").toLower()}, {"qso_date", i % 17 == 0 ? "2020-01-03" : data},
                        {"band", i % 19 == 0 ? "10M" : base.get(u"band").toUpper()}, {"freq", base.get(u"freq")},
                        {"mode", base.get(u"mode") == u"USB" ? QStringLiteral("SSB") : base.get(u"mode")},
                        {"submode", base.get(u"submode")}});
    }
    scaricati << q({{"call", ""}, {"qso_date", "20200101"}, {"band", "20M"}, {"mode", "FT8"}});

    const lotw_align::LettoreChiave lettore;
    const lotw_align::IndiceAbbinamento indice(log, lettore);
    const LogModello modello(log);
    int con_abbinamenti = 0, vicini = 0;
    for (const QsoPtr& r : scaricati) {
        QList<const QsoRecord*> trovati;
        for (const lotw_align::IndiceAbbinamento::Voce* v : indice.abbinati(lettore.chiave(*r))) trovati << v->qso.get();
        const QList<const QsoRecord*> attesi = modello.abbinati(*r);
        ASSERT_EQ(trovati, attesi) << qPrintable(r->get(u"call")) << " " << qPrintable(r->get(u"qso_date"));
        con_abbinamenti += !attesi.isEmpty();
        vicini += !attesi.isEmpty() && attesi.front()->get(u"qso_date") != r->get(u"qso_date");
    }
    // The table reached every case.
    EXPECT_GT(con_abbinamenti, 1000);
    EXPECT_GT(vicini, 100);
    EXPECT_LT(con_abbinamenti, int(scaricati.size()));

    const EsitoMerge e = _merge_download_in_log(log, scaricati, "lotw_qsl_rcvd", "lotw_qslrdate");
    EXPECT_EQ(e.abbinati, con_abbinamenti);
    EXPECT_EQ(e.senza_match.size(), scaricati.size() - con_abbinamenti);
}
