// The QSO table on a large log: refresh, one search keystroke, a heading sort
// and the status-bar statistics.
#include "gui/main_window.h"
#include "gui/qso_table_model.h"
#include "utils/statistiche.h"
#include "utils/filtri.h"

#include <QApplication>
#include <QLineEdit>
#include <benchmark/benchmark.h>

#include "banco_gui.h"
#include "log_realistico.h"
#include "principale_qt.h"

using namespace zok;

namespace {

using bench::log_realistico;

// One main window for every benchmark, its settings in a temporary folder.
using Banco = bench::BancoGui;

Banco& banco() {
    static Banco b;
    return b;
}

BrannocApp& con_log(int n) {
    BrannocApp& w = *banco().w;
    if (w.qsos_caricati.size() != n) {
        w.qsos_caricati = log_realistico(n);
        w.qsos_filtrati.clear();
        w._filtro_attivo = false;
        w._limite_vista = 0;
        w._ordine_inverso = false;
        w._aggiorna_tree();
    }
    return w;
}

void BM_AggiornaTree(benchmark::State& st) {
    BrannocApp& w = con_log(int(st.range(0)));
    for (auto _ : st) {
        w._aggiorna_tree();
        QApplication::processEvents();
    }
}

// One keystroke: the search over the whole log and the refresh it runs.
void BM_TastoRicerca(benchmark::State& st) {
    BrannocApp& w = con_log(int(st.range(0)));
    const QStringList testi = {"i", "ik", "ik1", "città 3", "jn4", "operator 99"};
    int k = 0;
    for (auto _ : st) {
        w.entry_search->setText(testi[k++ % testi.size()]);
        w._esegui_ricerca();
        QApplication::processEvents();
    }
    w.entry_search->clear();
    w._azzera_filtro();
}

void BM_OrdinaColonna(benchmark::State& st) {
    BrannocApp& w = con_log(int(st.range(0)));
    const QString col = COLONNE_DEF()[int(st.range(1))].id;
    st.SetLabel(col.toStdString());
    for (auto _ : st) {
        w._sort_tree(col);
        QApplication::processEvents();
    }
}

void BM_StatisticheBarra(benchmark::State& st) {
    const QsoList l = log_realistico(int(st.range(0)));
    for (auto _ : st) benchmark::DoNotOptimize(calcola_statistiche(l).dxcc);
}

}  // namespace

BENCHMARK(BM_AggiornaTree)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TastoRicerca)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrdinaColonna)->ArgsProduct({{100000}, benchmark::CreateDenseRange(0, 20, 1)})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatisticheBarra)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return bench::esegui_con_qt<QApplication>(argc, argv, [] { banco().w.reset(); }); }
namespace {
// The search alone, without the refresh.
void BM_FiltroRicerca(benchmark::State& st) {
    const QsoList l = log_realistico(int(st.range(0)));
    const QStringList testi = {"i", "ik", "ik1", "città 3", "jn4", "operator 99"};
    int k = 0;
    for (auto _ : st) benchmark::DoNotOptimize(filtra_ricerca(l, testi[k++ % testi.size()]).size());
}
}  // namespace
BENCHMARK(BM_FiltroRicerca)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
