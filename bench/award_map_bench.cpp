// The award maps and the sample diploma.
// Targets: render_svg under 50 ms for each map; the diploma at scale 1.6 under 150 ms.

#include "awards/award_diploma.h"
#include "awards/award_map.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "principale_qt.h"

using namespace zok;
using namespace zok::award_map;

namespace {

void BM_Mappa(benchmark::State& state) {
    const QString kind = GRIDS.at(state.range(0));
    StatiMappa st;
    const char* stati[] = {"lotw", "paper", "eqsl", "work", "none"};
    int i = 0;
    for (const QString& c : US_PATHS.keys()) st[c] = {stati[i++ % 5], i};
    for (int z = 1; z <= 40; ++z) st[QString::number(z)] = {stati[z % 5], z};
    for (const QString& c : WAJA_ZONES.keys()) st[c] = {stati[i++ % 5], i};
    for (const auto& c : WAC_CONT) st[c.code] = {stati[i++ % 5], i};
    state.SetLabel(kind.toStdString());
    for (auto _ : state)
        benchmark::DoNotOptimize(render_svg(kind, st, "IK1ABC — Award", "Lavorate 10", std::nullopt, std::nullopt, "piede"));
}
BENCHMARK(BM_Mappa)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void BM_Diploma(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(genera_sample_diploma("Worked All States", "Conferma i 50 stati", "50", "IK1ABC", 1.6));
}
BENCHMARK(BM_Diploma)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::esegui_con_qt<QGuiApplication>(argc, argv); }
