// The award engine over large logs, and its exports on a big DXCC view.
// Targets: all ten awards over 100k QSOs in under 0.3 s on one core; the page
// of a 340-row, 13-band DXCC view in under 20 ms, its PDF in under 1 s.

#include "awards/award_export.h"
#include "awards/awards.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "principale_qt.h"

using namespace zok;

namespace {

// A log with every award field filled in realistic proportions: 340 DXCC
// entities in both number forms, US states and counties, grids, islands,
// Japanese prefectures, portable calls, one QSO in twelve by satellite, and
// LoTW, paper and eQSL confirmations.
QsoList log_award(int n) {
    static const char* bande[] = {"160m", "80m", "40m", "30m", "20m", "17m", "15m", "12m", "10m", "6m", "2m", "70cm", "4m"};
    static const char* modi[] = {"SSB", "CW", "FT8", "FT4", "RTTY", "USB", "FM"};
    static const char* cont[] = {"EU", "NA", "SA", "AF", "AS", "OC", "AN"};
    static const char* sat[] = {"SO-50", "AO-91", "RS-44", "QO-100", "IO-117", ""};
    QsoList out;
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        QsoPtr q = nuovo_qso();
        const int dx = 1 + (i * 7) % 340;
        const bool usa = i % 5 == 0;
        const bool ja = i % 17 == 0;
        q->set(u"call", usa ? QStringLiteral("K%1ABC").arg(i % 10)
                            : (i % 9 == 0 ? QStringLiteral("DL%1X/P").arg(i % 10) : QStringLiteral("IK%1AB").arg(i % 97)));
        q->set(u"qso_date", QStringLiteral("20%1%2%3").arg(15 + i % 12).arg(1 + i % 12, 2, 10, QChar('0')).arg(1 + i % 28, 2, 10, QChar('0')));
        q->set(u"time_on", QStringLiteral("%1%2").arg(i % 24, 2, 10, QChar('0')).arg(i % 60, 2, 10, QChar('0')));
        q->set(u"band", QString::fromLatin1(bande[i % 13]));
        q->set(u"mode", QString::fromLatin1(modi[i % 7]));
        q->set(u"dxcc", usa ? QStringLiteral("291") : ja ? QStringLiteral("339")
                                                        : (i % 2 ? QString::number(dx) : QStringLiteral("%1").arg(dx, 3, 10, QChar('0'))));
        q->set(u"country", QStringLiteral("Entity %1").arg(dx));
        q->set(u"cont", QString::fromLatin1(cont[i % 7]));
        q->set(u"cqz", QString::number(1 + i % 40));
        q->set(u"gridsquare", QStringLiteral("%1%2%3%4ab").arg(QChar('A' + i % 18)).arg(QChar('A' + (i / 18) % 18)).arg(i % 10).arg((i / 10) % 10));
        if (usa) {
            q->set(u"state", US_STATES[i % 50]);
            q->set(u"cnty", QStringLiteral("%1,COUNTY %2").arg(US_STATES[i % 50]).arg(i % 60));
        } else if (ja) {
            q->set(u"state", QString::number(1 + i % 47));
        }
        if (i % 11 == 0) q->set(u"iota", QStringLiteral("EU-%1").arg(i % 200));
        if (i % 12 == 0) {
            q->set(u"prop_mode", QStringLiteral("SAT"));
            q->set(u"sat_name", QString::fromLatin1(sat[i % 6]));
        }
        if (i % 3 == 0) q->set(u"lotw_qsl_rcvd", QStringLiteral("Y"));
        if (i % 4 == 0) q->set(u"qsl_rcvd", QStringLiteral("Y"));
        if (i % 2 == 0) q->set(u"eqsl_qsl_rcvd", QStringLiteral("Y"));
        q->set(u"rst_sent", QStringLiteral("59"));
        q->set(u"rst_rcvd", QStringLiteral("57"));
        out.append(q);
    }
    return out;
}

void BM_TuttiGliAward(benchmark::State& state) {
    const QsoList log = log_award(int(state.range(0)));
    for (auto _ : state) {
        for (const QString& a : AWARDS) benchmark::DoNotOptimize(compute_award(log, a));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TuttiGliAward)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// One award at a time over 100k QSOs, to see where the time goes.
void BM_UnAward(benchmark::State& state) {
    static const QsoList log = log_award(100'000);
    const QString award = AWARDS[int(state.range(0))];
    state.SetLabel(award.toStdString());
    for (auto _ : state) benchmark::DoNotOptimize(compute_award(log, award));
}
BENCHMARK(BM_UnAward)->DenseRange(0, 9)->Unit(benchmark::kMillisecond);

// A DXCC view of 340 rows on all 13 bands.
const AwardModel& modello_dxcc() {
    static const AwardModel m = [] {
        QsoList log;
        for (int dx = 1; dx <= 340; ++dx)
            for (int b = 0; b < 13; ++b)
                log.append(nuovo_qso({{"call", QStringLiteral("QA%1X").arg(dx)}, {"dxcc", QString::number(dx)},
                                      {"country", QStringLiteral("Entity number %1").arg(dx)},
                                      {"band", BAND_ORDER[b]}, {"mode", b % 2 ? "CW" : "SSB"},
                                      {"qso_date", "20240101"}, {"time_on", "1200"},
                                      {"lotw_qsl_rcvd", (dx + b) % 3 ? "N" : "Y"}, {"qsl_rcvd", (dx + b) % 5 ? "N" : "Y"},
                                      {"eqsl_qsl_rcvd", (dx + b) % 2 ? "N" : "Y"}}));
        return compute_award(log, "DXCC");
    }();
    return m;
}

void BM_PaginaDxcc(benchmark::State& state) {
    const AwardModel& m = modello_dxcc();
    for (auto _ : state) benchmark::DoNotOptimize(build_award_html("DXCC", "mixed", m, false, "footer", {}));
}
BENCHMARK(BM_PaginaDxcc)->Unit(benchmark::kMillisecond);

void BM_PdfDxcc(benchmark::State& state) {
    const AwardModel& m = modello_dxcc();
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("DXCC_mixed.pdf");
    for (auto _ : state) benchmark::DoNotOptimize(build_award_pdf(path, "DXCC", "mixed", m, false, "footer", {}));
}
BENCHMARK(BM_PdfDxcc)->Unit(benchmark::kMillisecond);

}  // namespace

// The PDF needs a GUI application for its fonts.
int main(int argc, char** argv) { return bench::esegui_con_qt<QGuiApplication>(argc, argv); }
