// One rig-bar poll's compute step (rig time excluded) and the Add QSO fill.
#include "radio/barra_radio.h"

#include <benchmark/benchmark.h>

using namespace zok;

static void BM_StatoBarra(benchmark::State& st) {
    LetturaBarra l;
    l.disponibile = true;
    l.a = 14'074'000;
    l.b = 14'074'150;
    l.modo = QStringLiteral("USB");
    l.backend = QStringLiteral("omnirig");
    l.nome_cache = QStringLiteral("IC-7300");
    for (auto _ : st) benchmark::DoNotOptimize(stato_barra(l));
}
BENCHMARK(BM_StatoBarra);

static void BM_RiempimentoAq(benchmark::State& st) {
    const RigReading r{{QStringLiteral("hz"), QVariant::fromValue<qlonglong>(14'080'000)},
                       {QStringLiteral("modo"), QStringLiteral("USB-D")},
                       {QStringLiteral("banda"), QStringLiteral("20m")}};
    for (auto _ : st) benchmark::DoNotOptimize(riempimento_aq(r));
}
BENCHMARK(BM_RiempimentoAq);

BENCHMARK_MAIN();
