// The smart ADIF import of a large file against a large log: reading, the
// duplicate check and the sort.
#include "utils/adif.h"
#include "utils/importa.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "log_realistico.h"

using namespace zok;

namespace {

// The log, and a file to import whose first half repeats the log's second
// half and whose second half is new.
QsoList log_di(int n) { return bench::log_realistico(n); }
QsoList file_di(int n) {
    const QsoList log = log_di(n);
    QsoList file;
    file.reserve(n);
    for (qsizetype i = n / 2; i < n; ++i) file << std::make_shared<QsoRecord>(*log[i]);
    file << bench::log_realistico(n - n / 2, bench::SEME_LOG + 1);
    return file;
}

void BM_ImportaAdifConDuplicati(benchmark::State& st) {
    const int n = int(st.range(0));
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("import.adi"));
    // Half of the file repeats QSOs of the log.
    scrivi_adif(path, file_di(n));
    const QsoList base = log_di(n);
    for (auto _ : st) {
        st.PauseTiming();
        QsoList log = base;
        st.ResumeTiming();
        const QsoList file = leggi_adif_puro(path);
        const EsitoImport e = filtra_duplicati(log, file, true, true);
        applica_import(log, e.tenuti, true);
        benchmark::DoNotOptimize(log.size());
    }
}
BENCHMARK(BM_ImportaAdifConDuplicati)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SoloControlloDuplicati(benchmark::State& st) {
    const int n = int(st.range(0));
    const QsoList log = log_di(n);
    const QsoList file = file_di(n);
    for (auto _ : st) benchmark::DoNotOptimize(filtra_duplicati(log, file, true, true).saltati);
}
BENCHMARK(BM_SoloControlloDuplicati)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Anteprima(benchmark::State& st) {
    const QsoList file = log_di(int(st.range(0)));
    for (auto _ : st) benchmark::DoNotOptimize(calcola_anteprima(file, QString()).stazioni);
}
BENCHMARK(BM_Anteprima)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
