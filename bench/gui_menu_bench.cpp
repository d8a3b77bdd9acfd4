// The language switch and the focus recolour on a large log.
#include "config.h"
#include "gui/main_window.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include "banco_gui.h"
#include "log_realistico.h"
#include "principale_qt.h"

using namespace zok;

namespace {

using Banco = bench::BancoGui;

std::unique_ptr<Banco> g_banco;

BrannocApp& con_log(int n) {
    if (!g_banco) g_banco = std::make_unique<Banco>();
    BrannocApp& w = *g_banco->w;
    if (w.qsos_caricati.size() != n) {
        w.qsos_caricati = bench::log_realistico(n);
        w.qsos_filtrati.clear();
        w._filtro_attivo = false;
        w._aggiorna_tree();
        QApplication::processEvents();
    }
    return w;
}

void BM_AggiornaLingua(benchmark::State& st) {
    BrannocApp& w = con_log(int(st.range(0)));
    int k = 0;
    for (auto _ : st) {
        w._set_lingua(k++ % 2 ? QStringLiteral("IT") : QStringLiteral("EN"));
        QApplication::processEvents();
    }
    w._set_lingua(QStringLiteral("IT"));
}

void BM_RicoloraFuoco(benchmark::State& st) {
    BrannocApp& w = con_log(int(st.range(0)));
    for (auto _ : st) {
        w._aggiorna_colori_tree();
        QApplication::processEvents();
    }
}

}  // namespace

BENCHMARK(BM_AggiornaLingua)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RicoloraFuoco)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return bench::esegui_con_qt<QApplication>(argc, argv, [] { g_banco.reset(); }); }
