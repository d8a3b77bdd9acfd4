// QSL labels: the PDF of 1,000 labels, and the label window over 100k QSOs
// (filled, one click with its counter, select all).
#include "gui/dialogs/qsl_master.h"
#include "qsl/qsl_etichette_pdf.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "log_realistico.h"
#include "principale_qt.h"

using namespace zok;

namespace {

void BM_PdfEtichette(benchmark::State& st) {
    const QsoList l = bench::log_realistico(int(st.range(0)));
    QList<QsoList> et;
    for (const QsoPtr& q : l) et << QsoList{q};
    OpzioniEtichette o;
    o.formato = formati_predefiniti().valore(DEFAULT_FORMATO);
    o.stazione = QStringLiteral("IK1ABC");
    o.messaggio = QStringLiteral("73 de IK1ABC");
    QTemporaryDir dir;
    for (auto _ : st) benchmark::DoNotOptimize(_genera_pdf(dir.filePath("e.pdf"), et, o, 0, nullptr));
}
BENCHMARK(BM_PdfEtichette)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FinestraRiempita(benchmark::State& st) {
    const QsoList l = bench::log_realistico(int(st.range(0)));
    for (auto _ : st) {
        QSLMasterDialog d(nullptr, l, QStringLiteral("IK1ABC"), colori_pdf_default());
        benchmark::DoNotOptimize(d.selezione().visibili().size());
    }
}
BENCHMARK(BM_FinestraRiempita)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ClickEContatore(benchmark::State& st) {
    const QsoList l = bench::log_realistico(int(st.range(0)));
    QSLMasterDialog d(nullptr, l, QStringLiteral("IK1ABC"), colori_pdf_default());
    d._sel_tutti();
    int riga = 0;
    for (auto _ : st) {
        d._toggle_click(riga);
        riga = (riga + 7919) % int(l.size());
    }
}
BENCHMARK(BM_ClickEContatore)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SelezionaTutti(benchmark::State& st) {
    const QsoList l = bench::log_realistico(int(st.range(0)));
    QSLMasterDialog d(nullptr, l, QStringLiteral("IK1ABC"), colori_pdf_default());
    for (auto _ : st) {
        d._sel_tutti();
        d._sel_nessuno();
    }
}
BENCHMARK(BM_SelezionaTutti)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::esegui_con_qt<QApplication>(argc, argv); }
