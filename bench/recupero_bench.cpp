// The recovery file: one QSO logged into a 100k log is appended and synced to
// the log's recovery file before the insertion returns. The cost is the
// append and its sync, whatever the log's size; the second figure is the same
// insertion with the recovery file held back, for comparison.
#include "utils/area_log.h"
#include "utils/recupero.h"
#include "log_realistico.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace zok;
using zok::bench::log_realistico;

namespace {

void inserisci(benchmark::State& st, bool con_recupero) {
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-XXXXXX"));  // on a real disk, not /tmp
    AreaLog area;
    area.apri(log_realistico(int(st.range(0))), QDir(dir.path()).filePath(QStringLiteral("log.adi")));
    GiornaleRecupero giornale(area, [&] { return QStringList{dir.path()}; });
    giornale.sospendi(!con_recupero);
    const QsoList nuovi = log_realistico(4096, 7);
    qsizetype i = 0;
    for (auto _ : st) area.aggiungi({nuovi[i++ % nuovi.size()]}, true);
    st.SetLabel("1 QSO per insertion");
}

void BM_InserimentoConRecupero(benchmark::State& st) { inserisci(st, true); }
void BM_InserimentoSenzaRecupero(benchmark::State& st) { inserisci(st, false); }

}  // namespace

BENCHMARK(BM_InserimentoConRecupero)->Arg(100000)->Unit(benchmark::kMicrosecond)->Iterations(500);
BENCHMARK(BM_InserimentoSenzaRecupero)->Arg(100000)->Unit(benchmark::kMicrosecond)->Iterations(500);
BENCHMARK_MAIN();
