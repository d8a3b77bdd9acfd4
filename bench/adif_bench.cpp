// Reading (decode + repair + strict parse) and writing logs of realistic shape.
#include "utils/adif.h"
#include "utils/qso_record.h"
#include "log_realistico.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace zok;
using zok::bench::log_realistico;

namespace {

// The log's bytes in memory to records, as File > Open reads them (the
// records' release is left out of the time); with `testo` the path it
// replaced: the whole text decoded, repaired, then parsed.
template <bool testo>
void lettura(benchmark::State& st) {
    const QByteArray dati = adif_bytes(log_realistico(int(st.range(0))));
    for (auto _ : st) {
        QsoList q = testo ? leggi_adif_sicuro(fix_adif(decodifica_log(dati))) : leggi_log_sicuro_byte(dati);
        benchmark::DoNotOptimize(q.size());
        st.PauseTiming();
        q.clear();
        st.ResumeTiming();
    }
    st.SetItemsProcessed(st.iterations() * st.range(0));
    st.SetBytesProcessed(st.iterations() * dati.size());
}
void BM_LetturaAdif(benchmark::State& st) { lettura<false>(st); }
void BM_LetturaAdifTesto(benchmark::State& st) { lettura<true>(st); }

void BM_ScritturaAdif(benchmark::State& st) {
    const QsoList q = log_realistico(int(st.range(0)));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.adi"));
    for (auto _ : st) scrivi_adif(path, q);
    st.SetItemsProcessed(st.iterations() * st.range(0));
}

}  // namespace

BENCHMARK(BM_LetturaAdif)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LetturaAdifTesto)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScritturaAdif)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
