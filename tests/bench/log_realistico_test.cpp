// The benchmarks' generated log has the shape of a real one.
#include "../../bench/log_realistico.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QSet>
#include <algorithm>

using namespace zok;

namespace {

struct Forma {
    qsizetype qso = 0;
    QHash<QString, int> per_call;
    QSet<QString> dxcc, continenti;
    QHash<QString, int> per_modo;
    int min_campi = 1000, max_campi = 0;
    qint64 campi = 0;
    int lotw = 0, carta = 0, eqsl = 0, satellite = 0, contest = 0, non_ascii = 0;
    int portatili = 0, marittimi = 0, con_prefisso = 0, us_con_contea = 0, ja_con_prefettura = 0;
    bool in_ordine = true;
    QString prima, ultima;
};

Forma misura(const QsoList& log) {
    Forma f;
    f.qso = log.size();
    QString prec;
    for (const QsoPtr& q : log) {
        const QString call = q->get(u"call");
        ++f.per_call[call];
        f.dxcc.insert(q->get(u"dxcc"));
        f.continenti.insert(q->get(u"cont"));
        ++f.per_modo[q->get(u"submode").isEmpty() || q->get(u"mode") != u"MFSK" ? q->get(u"mode") : q->get(u"submode")];
        f.min_campi = std::min(f.min_campi, q->size());
        f.max_campi = std::max(f.max_campi, q->size());
        f.campi += q->size();
        f.lotw += q->get(u"lotw_qsl_rcvd") == u"Y" || q->get(u"lotw_qsl_rcvd") == u"V";
        f.carta += q->get(u"qsl_rcvd") == u"Y";
        f.eqsl += q->get(u"eqsl_qsl_rcvd") == u"Y";
        f.satellite += q->get(u"prop_mode") == u"SAT" && !q->get(u"sat_name").isEmpty();
        f.contest += !q->get(u"contest_id").isEmpty() && (!q->get(u"srx").isEmpty() || !q->get(u"srx_string").isEmpty());
        const QString testo = q->get(u"name") + q->get(u"qth");
        f.non_ascii += std::any_of(testo.begin(), testo.end(), [](QChar c) { return c.unicode() > 0x7F; });
        f.portatili += call.endsWith(u"/P");
        f.marittimi += call.endsWith(u"/MM");
        f.con_prefisso += call.indexOf(u'/') > 0 && call.indexOf(u'/') < 4 && !call.endsWith(u"/P");
        f.us_con_contea += q->get(u"dxcc") == u"291" && q->get(u"cnty").startsWith(q->get(u"state") + u',');
        f.ja_con_prefettura += q->get(u"dxcc") == u"339" && q->get(u"state").size() == 2;
        const QString quando = q->get(u"qso_date") + q->get(u"time_on").leftJustified(6, u'0');
        if (quando < prec) f.in_ordine = false;
        prec = quando;
    }
    if (!log.isEmpty()) {
        f.prima = log.first()->get(u"qso_date");
        f.ultima = log.last()->get(u"qso_date");
    }
    return f;
}

TEST(LogRealistico, HaLaFormaDiUnLogVero) {
    const Forma f = misura(bench::log_realistico(20'000));
    ASSERT_EQ(f.qso, 20'000);

    // Distinct calls about 0.6 of the QSOs; most worked once, a few very often.
    const double rapporto = double(f.per_call.size()) / double(f.qso);
    EXPECT_GT(rapporto, 0.55);
    EXPECT_LT(rapporto, 0.65);
    int una_volta = 0, massimo = 0;
    for (int n : f.per_call) {
        una_volta += n == 1;
        massimo = std::max(massimo, n);
    }
    EXPECT_GT(double(una_volta) / double(f.per_call.size()), 0.7);
    EXPECT_GE(massimo, 50);

    // Entities and continents.
    EXPECT_GE(f.dxcc.size(), 200);
    EXPECT_EQ(f.continenti, (QSet<QString>{"EU", "NA", "SA", "AS", "AF", "OC"}));

    // Fields a record.
    EXPECT_GE(f.min_campi, 15);
    EXPECT_LE(f.max_campi, 25);
    const double media = double(f.campi) / double(f.qso);
    EXPECT_GT(media, 17);
    EXPECT_LT(media, 23);

    // Twenty years, in order.
    EXPECT_TRUE(f.in_ordine);
    EXPECT_LE(f.prima, QStringLiteral("20070901"));
    EXPECT_GE(f.ultima, QStringLiteral("20260101"));

    // FT8 the largest mode.
    const QString piu_usato = std::max_element(f.per_modo.keyValueBegin(), f.per_modo.keyValueEnd(),
                                               [](auto a, auto b) { return a.second < b.second; })->first;
    EXPECT_EQ(piu_usato, QStringLiteral("FT8"));
    EXPECT_GT(f.per_modo.value("FT4"), 0);
    EXPECT_GT(f.per_modo.value("CW"), 0);

    // Confirmations: LoTW about a third, paper and eQSL fewer.
    EXPECT_GT(f.lotw, f.qso * 28 / 100);
    EXPECT_LT(f.lotw, f.qso * 40 / 100);
    EXPECT_GT(f.carta, f.qso / 50);
    EXPECT_GT(f.eqsl, f.qso / 50);
    EXPECT_LT(f.carta, f.lotw);
    EXPECT_LT(f.eqsl, f.lotw);

    // The rest of a real log.
    EXPECT_GT(f.satellite, f.qso / 200);
    EXPECT_GT(f.contest, f.qso / 20);
    EXPECT_GT(f.non_ascii, f.qso / 10);
    EXPECT_GT(f.portatili, 0);
    EXPECT_GT(f.marittimi, 0);
    EXPECT_GT(f.con_prefisso, 0);
    EXPECT_GT(f.us_con_contea, 0);
    EXPECT_GT(f.ja_con_prefettura, 0);
}

TEST(LogRealistico, LoStessoSemeDaLoStessoLog) {
    const QsoList a = bench::log_realistico(3000, 7), b = bench::log_realistico(3000, 7);
    const QsoList c = bench::log_realistico(3000, 8);
    ASSERT_EQ(a.size(), b.size());
    int diversi_da_c = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        EXPECT_EQ(*a[i], *b[i]) << i;
        diversi_da_c += !(*a[i] == *c[i]);
    }
    EXPECT_GT(diversi_da_c, 2900);
}

}  // namespace
