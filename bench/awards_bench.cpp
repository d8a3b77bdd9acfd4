// The award engine over large logs, and its exports on a big DXCC view.
// Targets: all ten awards over 100k QSOs in under 0.3 s on one core; the page
// of a 340-row, 13-band DXCC view in under 20 ms, its PDF in under 1 s.

#include "awards/award_export.h"
#include "awards/awards.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "log_realistico.h"
#include "principale_qt.h"

using namespace zok;

namespace {

using bench::log_realistico;

void BM_TuttiGliAward(benchmark::State& state) {
    const QsoList log = log_realistico(int(state.range(0)));
    for (auto _ : state) {
        for (const QString& a : AWARDS) benchmark::DoNotOptimize(compute_award(log, a));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TuttiGliAward)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// One award at a time over 100k QSOs, to see where the time goes.
void BM_UnAward(benchmark::State& state) {
    static const QsoList log = log_realistico(100'000);
    const QString award = AWARDS[int(state.range(0))];
    state.SetLabel(award.toStdString());
    for (auto _ : state) benchmark::DoNotOptimize(compute_award(log, award));
}
BENCHMARK(BM_UnAward)->DenseRange(0, 9)->Unit(benchmark::kMillisecond);

// A DXCC view of 340 rows on all 13 bands.
const bool descritto = (bench::descrivi_log("vista_dxcc", "340 entità x 13 bande, un QSO per cella (pagina e PDF)"), true);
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
