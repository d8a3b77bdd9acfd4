// The PDF log report (elements on the UI thread, then layout and writing) and
// the activity charts window, on generated logs.
#include "gui/dialogs/charts.h"
#include "reports/pdf_report.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "log_realistico.h"
#include "principale_qt.h"

using namespace zok;

namespace {

QsoList log_generato(int n) { return bench::log_realistico(n); }

DatiReportPdf dati(const QsoList& l, const ReportSettings& rs) {
    DatiReportPdf d;
    d.qsos = l;
    d.totale_log = int(l.size());
    d.stats = calcola_statistiche(l);
    d.colonne = rs.colonne_scelte();
    d.colori = rs.colori_pdf;
    d.call = "IK1ABC";
    return d;
}

void BM_ElementiReport(benchmark::State& s) {
    const QsoList l = log_generato(int(s.range(0)));
    ReportSettings rs;
    for (auto _ : s) {
        auto doc = documento_report("A4");
        costruisci_report_pdf(*doc, dati(l, rs));
        benchmark::DoNotOptimize(doc.get());
    }
}
BENCHMARK(BM_ElementiReport)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ReportCompleto(benchmark::State& s) {
    const QsoList l = log_generato(int(s.range(0)));
    ReportSettings rs;
    QTemporaryDir dir;
    for (auto _ : s) {
        auto doc = documento_report("A4");
        costruisci_report_pdf(*doc, dati(l, rs));
        std::atomic<int> pagine{0};
        doc->imposta_canvas(fabbrica_canvas_report("IK1ABC", "", "#1A365D", &pagine));
        QString err;
        if (!doc->scrivi(dir.filePath("r.pdf"), &err)) s.SkipWithError(err.toUtf8().constData());
        s.counters["pagine"] = pagine.load();
    }
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    s.counters["picco_MB"] = double(u.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_ReportCompleto)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportCompleto)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FinestraGrafici(benchmark::State& s) {
    const QsoList l = log_generato(int(s.range(0)));
    ReportSettings rs;
    for (auto _ : s) {
        GraficiDialog d(nullptr, l, rs.colori_pdf);
        benchmark::DoNotOptimize(&d);
    }
}
BENCHMARK(BM_FinestraGrafici)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::esegui_con_qt<QApplication>(argc, argv); }
