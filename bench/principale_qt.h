#pragma once
// main() of a benchmark that needs a Qt application: offscreen unless the
// platform is set, and `prima_della_fine` (if any) run after the benchmarks
// while the application is still alive.
#include <QtGlobal>
#include <benchmark/benchmark.h>

namespace zok::bench {

template <class App>
int esegui_con_qt(int& argc, char** argv, void (*prima_della_fine)() = nullptr) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    App app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (prima_della_fine) prima_della_fine();
    benchmark::Shutdown();
    return 0;
}

}  // namespace zok::bench
