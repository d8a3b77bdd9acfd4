// Rig sources: one CAT exchange and one poll against an answering pty peer,
// a poll against a silent one, and the OmniRig operations off Windows.
#include "radio/omnirig.h"
#include "radio/sdrconsole.h"

#include "../tests/support/cat_peer.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace zok;

namespace {

void BM_OmniRigFuoriDaWindows(benchmark::State& state) {
    OmniRigControl rig;
    for (auto _ : state) {
        benchmark::DoNotOptimize(rig.get_freq());
        benchmark::DoNotOptimize(rig.get_freq_ab());
        benchmark::DoNotOptimize(rig.get_modo());
        benchmark::DoNotOptimize(rig.is_split());
        benchmark::DoNotOptimize(rig.toggle_split());
        benchmark::DoNotOptimize(rig.vfo_swap());
        benchmark::DoNotOptimize(rig.set_freq(14'074'000));
        benchmark::DoNotOptimize(rig._avvia_omnirig_exe());
        benchmark::DoNotOptimize(rig.chiudi_omnirig(true));
    }
    state.counters["per_op_ns"] = benchmark::Counter(double(state.iterations()) * 9, benchmark::Counter::kIsRate |
                                                                                       benchmark::Counter::kInvert);
}
BENCHMARK(BM_OmniRigFuoriDaWindows);

void BM_SdrConsoleScambio(benchmark::State& state) {
    test::PeerCat peer;
    peer.rispondi("FA;", "FA00014074000;");
    SDRConsoleControl sdr(peer.percorso());
    for (auto _ : state) benchmark::DoNotOptimize(sdr.get_freq());
}
BENCHMARK(BM_SdrConsoleScambio)->Unit(benchmark::kMillisecond);

void BM_SdrConsoleLettura(benchmark::State& state) {
    test::PeerCat peer;
    peer.rispondi("FA;", "FA00014074000;");
    peer.rispondi("FB;", "FB00014074000;");
    peer.rispondi("MD;", "MD2;");
    SDRConsoleControl sdr(peer.percorso());
    for (auto _ : state) {
        benchmark::DoNotOptimize(sdr.get_freq_ab());
        benchmark::DoNotOptimize(sdr.get_modo());
    }
}
BENCHMARK(BM_SdrConsoleLettura)->Unit(benchmark::kMillisecond);

void BM_SdrConsoleLetturaPeerMuto(benchmark::State& state) {
    test::PeerCat peer;
    SDRConsoleControl sdr(peer.percorso());
    for (auto _ : state) {
        benchmark::DoNotOptimize(sdr.get_freq_ab());
        benchmark::DoNotOptimize(sdr.get_modo());
    }
}
BENCHMARK(BM_SdrConsoleLetturaPeerMuto)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
