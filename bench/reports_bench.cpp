// Statistics and the CSV, HTML and Excel exports over generated logs.
#include "log_realistico.h"
#include "reports/csv_export.h"
#include "reports/html_export.h"
#include "reports/xlsx_export.h"
#include "utils/statistiche.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace zok;

namespace {

const QsoList& log_di(int n) {
    static QHash<int, QsoList> cache;
    auto it = cache.find(n);
    if (it == cache.end()) {
        it = cache.insert(n, bench::log_realistico(n));
    }
    return *it;
}

void BM_calcola_statistiche(benchmark::State& st) {
    const QsoList& l = log_di(int(st.range(0)));
    for (auto _ : st) benchmark::DoNotOptimize(calcola_statistiche(l).dxcc);
}
BENCHMARK(BM_calcola_statistiche)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_csv(benchmark::State& st) {
    const QsoList& l = log_di(int(st.range(0)));
    ReportSettings rs;
    const QList<ColonnaScelta> c = rs.colonne_scelte();
    for (auto _ : st) benchmark::DoNotOptimize(csv_log(l, c).size());
}
BENCHMARK(BM_csv)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_html(benchmark::State& st) {
    const QsoList& l = log_di(int(st.range(0)));
    for (auto _ : st) {
        const QString p = _build_html(QStringLiteral("IU1ZZZ"), int(l.size()), righe_html_json(l),
                                      opzioni_html(valori_distinti_html(l, u"band")),
                                      opzioni_html(valori_distinti_html(l, u"mode")));
        benchmark::DoNotOptimize(p.toUtf8().size());
    }
}
BENCHMARK(BM_html)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_excel(benchmark::State& st) {
    const QsoList& l = log_di(int(st.range(0)));
    ReportSettings rs;
    const QList<ColonnaScelta> c = rs.colonne_scelte();
    QTemporaryDir dir;
    for (auto _ : st) benchmark::DoNotOptimize(scrivi_excel(dir.filePath(QStringLiteral("b.xlsx")), l, c, rs.colori_pdf));
}
BENCHMARK(BM_excel)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
