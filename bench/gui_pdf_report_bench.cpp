// The PDF log report (elements on the UI thread, then layout and writing) and
// the activity charts window, on generated logs.
#include "gui/dialogs/charts.h"
#include "reports/pdf_report.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "principale_qt.h"

using namespace zok;

namespace {

QsoList log_generato(int n) {
    static const char* modi[] = {"SSB", "CW", "FT8", "FT4", "RTTY", "AM", "FM"};
    static const char* bande[] = {"20M", "40M", "10M", "15M", "80M", "2M"};
    static const char* paesi[] = {"Italy", "Germany", "USA", "Japan", "Brazil", "South Africa", "Australia", "France"};
    QsoList l;
    l.reserve(n);
    for (int i = 0; i < n; ++i) {
        auto q = std::make_shared<QsoRecord>();
        q->set(u"call", QStringLiteral("IK%1ABC").arg(i % 1000));
        q->set(u"qso_date", QStringLiteral("%1%2%3").arg(2015 + i % 10).arg(1 + i % 12, 2, 10, QChar('0')).arg(1 + i % 28, 2, 10, QChar('0')));
        q->set(u"time_on", QStringLiteral("1234"));
        q->set(u"band", bande[i % 6]);
        q->set(u"mode", modi[i % 7]);
        q->set(u"country", paesi[i % 8]);
        q->set(u"name", QStringLiteral("Operatore %1").arg(i));
        q->set(u"rst_sent", "59");
        q->set(u"rst_rcvd", "59");
        if (i % 3 == 0) q->set(u"lotw_qsl_rcvd", "Y");
        l << q;
    }
    return l;
}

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
