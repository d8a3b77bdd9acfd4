#include "utils/dxcc.h"

#include <benchmark/benchmark.h>

#include <QString>
#include <QStringList>
#include <random>
#include <vector>

using namespace zok;

namespace {

// A mix of the calls a log holds: home calls of many countries, portable and
// maritime forms, lower case, surrounding blanks and a few unknown prefixes.
std::vector<QString> nominativi(std::size_t n) {
    const QStringList base = {
        "IK2ABC",   "IS0XYZ",   "IZ8EFG/P", "DL1ABC",    "G4XYZ",     "2E0AAA",   "M0ABC",   "EA8/IK2ABC",
        "F5ABC",    "ON4XX",    "PA3ABC",   "OE1XYZ",    "HB9ABC",    "SP5ABC",   "OK1ABC",  "UA9ABC",
        "UA3ABC",   "RA0XYZ",   "R1ABC",    "JA1ABC",    "BV2AA",     "VU2XYZ",   "9M6AB",   "9M2XYZ",
        "K1ABC",    "W6XYZ",    "N2ABC/MM", "KH6ABC",    "KL7XYZ",    "AL7AA",    "VE3ABC",  "VY0A",
        "XE1ABC",   "PY2ABC",   "LU1ABC",   "CE3XYZ",    "ZL1ABC",    "VK2ABC",   "VK9NA",   "T32AB",
        "T30XY",    "ZS6ABC",   "5Z4XYZ",   "CN8ABC",    " ik2abc ",  "ve3abc/p", "QQ1ABC",  "RK3ABC",
        "VP2EAA",   "4L0A",     "3DA0AB",   "VP2VXYZ/QRP"};
    std::mt19937 rng(42);
    std::uniform_int_distribution<qsizetype> pick(0, base.size() - 1);
    std::vector<QString> out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) out.push_back(base[pick(rng)]);
    return out;
}

void BM_dxcc_da_nominativo(benchmark::State& state) {
    const auto calls = nominativi(std::size_t(state.range(0)));
    for (auto _ : state) {
        std::size_t trovati = 0;
        for (const QString& c : calls) {
            const auto m = dxcc_da_nominativo(c);
            trovati += m.has_value();
            benchmark::DoNotOptimize(m);
        }
        benchmark::DoNotOptimize(trovati);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_dxcc_da_nominativo)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
