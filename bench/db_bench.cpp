// The safety copy of a large log: snapshot on the UI thread, then the copy
// (one transaction, one prepared insert) and the rotated copy on the worker.
#include "utils/db.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "log_realistico.h"

using namespace zok;

namespace {

QsoList log_di(int n) { return bench::log_realistico(n); }

void BM_CopiaSicurezza(benchmark::State& st) {
    const QsoList l = log_di(int(st.range(0)));
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("Casa.sqlite"));
    for (auto _ : st) benchmark::DoNotOptimize(mirror_db(path, l));
    st.SetItemsProcessed(st.iterations() * st.range(0));
}
BENCHMARK(BM_CopiaSicurezza)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The two steps of the copy on their own.
void BM_Sostituisci(benchmark::State& st) {
    const QsoList l = log_di(int(st.range(0)));
    QTemporaryDir dir;
    LogDB db(QDir(dir.path()).filePath(QStringLiteral("Casa.sqlite")));
    for (auto _ : st) benchmark::DoNotOptimize(db.sostituisci(l));
}
BENCHMARK(BM_Sostituisci)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BackupRotante(benchmark::State& st) {
    QTemporaryDir dir;
    LogDB db(QDir(dir.path()).filePath(QStringLiteral("Casa.sqlite")));
    db.sostituisci(log_di(int(st.range(0))));
    for (auto _ : st) benchmark::DoNotOptimize(db.backup_rotante(5));
}
BENCHMARK(BM_BackupRotante)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SnapshotMirror(benchmark::State& st) {
    const QsoList l = log_di(int(st.range(0)));
    MirrorLock lock;
    for (auto _ : st) benchmark::DoNotOptimize(prepara_mirror(lock, QStringLiteral("x.sqlite"), l));
}
BENCHMARK(BM_SnapshotMirror)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_LeggiQsos(benchmark::State& st) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("Casa.sqlite"));
    mirror_db(path, log_di(int(st.range(0))));
    for (auto _ : st) benchmark::DoNotOptimize(leggi_qsos(path));
}
BENCHMARK(BM_LeggiQsos)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
