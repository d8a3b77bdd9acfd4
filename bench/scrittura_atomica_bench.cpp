// The atomic writer: a log of 100k QSOs saved with its syncs (file, then
// folder) against the same bytes written without them. The syncs should
// cost disk time, not CPU: compare the CPU columns of the two.
#include "utils/adif.h"
#include "utils/scrittura_atomica.h"
#include "log_realistico.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace zok;
using zok::bench::log_realistico;

namespace {

// The system's steps without the two syncs.
struct SenzaSync : PassiFile {
    int apri(const QString& t, const QString& d, int& fd) override { return passi_sistema().apri(t, d, fd); }
    int scrivi(int fd, const char* p, qint64 n, qint64& w) override { return passi_sistema().scrivi(fd, p, n, w); }
    int sincronizza(int) override { return 0; }
    int chiudi(int fd) override { return passi_sistema().chiudi(fd); }
    int rinomina(const QString& a, const QString& b) override { return passi_sistema().rinomina(a, b); }
    int sincronizza_cartella(const QString&) override { return 0; }
    int rimuovi(const QString& p) override { return passi_sistema().rimuovi(p); }
};

void salva(benchmark::State& st, bool con_sync) {
    const QsoList q = log_realistico(int(st.range(0)));
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-XXXXXX"));  // on a real disk, not /tmp
    const QString path = QDir(dir.path()).filePath(QStringLiteral("log.adi"));
    SenzaSync senza;
    if (!con_sync) imposta_passi_file(&senza);
    for (auto _ : st) scrivi_adif(path, q);
    imposta_passi_file(nullptr);
    st.SetItemsProcessed(st.iterations() * st.range(0));
}

void BM_SalvataggioConSync(benchmark::State& st) { salva(st, true); }
void BM_SalvataggioSenzaSync(benchmark::State& st) { salva(st, false); }

}  // namespace

BENCHMARK(BM_SalvataggioSenzaSync)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SalvataggioConSync)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_MAIN();
