// File > Open of a large log through the main window: read, decode, repair,
// strict parse, sort, hand to the table. The whole process: gui_apri_processo_bench.
#include "gui/main_window.h"
#include "utils/adif_strict.h"
#include "utils/adif.h"
#include "utils/file_log.h"
#include <QFile>
#include "utils/qso_record.h"
#include "banco_gui.h"
#include "log_realistico.h"
#include "principale_qt.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace zok;
using zok::bench::log_realistico;

namespace {

void BM_ApriLog(benchmark::State& st) {
    bench::BancoGui b(false);
    BrannocApp& w = *b.w;
    const QString path = b.file("grande.adi");
    scrivi_adif(path, log_realistico(int(st.range(0))));
    for (auto _ : st) {
        w._carica_adif_da_path(path);
        benchmark::DoNotOptimize(w.qsos_caricati.size());
    }
    st.SetItemsProcessed(st.iterations() * st.range(0));
    imposta_shell(nullptr);
}
BENCHMARK(BM_ApriLog)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The steps alone, to see where the time goes.
void BM_Passi(benchmark::State& st) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grande.adi"));
    scrivi_adif(path, log_realistico(100000));
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    const QByteArray dati = f.readAll();
    const QString testo = decodifica_log(dati);
    const QString riparato = fix_adif(testo);
    QsoList q = leggi_log_rigoroso(path);
    for (auto _ : st) {
        switch (st.range(0)) {
            case 0: benchmark::DoNotOptimize(decodifica_log(dati)); break;
            case 1: benchmark::DoNotOptimize(fix_adif(testo)); break;
            case 2: benchmark::DoNotOptimize(lettore_adif_rigoroso().leggi(riparato)); break;
            case 3: {
                QsoList c = q;
                ordina_per_data_ora(c);
                break;
            }
            case 4: benchmark::DoNotOptimize(leggi_log_rigoroso_byte(dati)); break;  // 0 to 2 in one pass
        }
    }
}
BENCHMARK(BM_Passi)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::esegui_con_qt<QApplication>(argc, argv); }
