// The smart ADIF import of a large file against a large log: reading, the
// duplicate check and the sort.
#include "utils/adif.h"
#include "utils/importa.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace zok;

namespace {

QsoList log_di(int n, int primo_call) {
    QsoList l;
    l.reserve(n);
    const char* bande[] = {"20m", "40m", "15m", "10m", "80m"};
    const char* modi[] = {"SSB", "CW", "FT8", "RTTY"};
    for (int i = 0; i < n; ++i) {
        const int k = primo_call + i;
        l << nuovo_qso({{"call", QStringLiteral("DL%1XY%2").arg(k % 10).arg(k)},
                        {"qso_date", QStringLiteral("%1").arg(20100101 + (k % 12) * 100 + k % 28)},
                        {"time_on", QStringLiteral("%1").arg(k % 24 * 10000 + k % 60 * 100 + k % 60, 6, 10, QLatin1Char('0'))},
                        {"band", bande[k % 5]}, {"mode", modi[k % 4]}, {"freq", "14.074"},
                        {"rst_sent", "59"}, {"rst_rcvd", "57"}, {"gridsquare", "JO62"}, {"name", "Hans"}});
    }
    return l;
}

void BM_ImportaAdifConDuplicati(benchmark::State& st) {
    const int n = int(st.range(0));
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("import.adi"));
    // Half of the file repeats QSOs of the log.
    scrivi_adif(path, log_di(n, n / 2));
    const QsoList base = log_di(n, 0);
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
    const QsoList log = log_di(n, 0);
    const QsoList file = log_di(n, n / 2);
    for (auto _ : st) benchmark::DoNotOptimize(filtra_duplicati(log, file, true, true).saltati);
}
BENCHMARK(BM_SoloControlloDuplicati)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Anteprima(benchmark::State& st) {
    const QsoList file = log_di(int(st.range(0)), 0);
    for (auto _ : st) benchmark::DoNotOptimize(calcola_anteprima(file, QString()).stazioni);
}
BENCHMARK(BM_Anteprima)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
