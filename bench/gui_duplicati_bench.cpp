// The duplicate finder, the merge and the old editor on large logs.
#include "gui/dialogs/dupe_check.h"
#include "gui/editor_vecchio.h"
#include "gui/main_window.h"
#include "platform/prompts.h"
#include "utils/adif.h"
#include "utils/duplicati.h"
#include "utils/editor_vecchio.h"
#include "utils/scrittura_atomica.h"
#include "utils/unisci.h"

#include <QApplication>
#include <QCheckBox>
#include <QTableView>
#include <benchmark/benchmark.h>

#include "banco_gui.h"
#include "log_realistico.h"
#include "principale_qt.h"

using namespace zok;

namespace {

// A log where about one QSO in five is logged again a minute later.
QsoList log_con_doppi(int n) {
    QsoList l = bench::log_realistico(n);
    for (int i = 0; i < n; i += 5) {
        auto c = std::make_shared<QsoRecord>(*l[i]);
        QString t = c->get(u"time_on");
        c->set(u"time_on", t.left(2) + QStringLiteral("%1").arg((t.mid(2, 2).toInt() + 1) % 60, 2, 10, QChar('0')) + t.mid(4));
        l[i + 1] = c;
    }
    return l;
}

// The main window, not shown.
struct Banco : bench::BancoGui {
    Banco() : BancoGui(false) {}
};

Banco& banco() {
    static Banco b;
    return b;
}

// Search and table fill; range(1) 1 with the tolerance on.
void BM_CercaDuplicati(benchmark::State& st) {
    BrannocApp& app = *banco().w;
    app.qsos_caricati = log_con_doppi(int(st.range(0)));
    app._vista_segue_log();
    DuplicatiDialog d(nullptr, &app);
    d.var_tolleranza->setChecked(st.range(1) != 0);
    for (auto _ : st) {
        d.cerca();
        benchmark::DoNotOptimize(d.tree->model()->rowCount());
    }
}

// Deleting 10k ticked QSOs and searching again.
void BM_EliminaDiecimila(benchmark::State& st) {
    BrannocApp& app = *banco().w;
    for (auto _ : st) {
        st.PauseTiming();
        app.qsos_caricati = log_con_doppi(100000);
        app._vista_segue_log();
        DuplicatiDialog d(nullptr, &app);
        d.cerca();
        QsoList via;
        for (const auto& r : d.righe())
            if (r.sel && via.size() < 10000) via << r.qso;
        QSet<const QsoRecord*> set;
        for (const QsoPtr& q : via) set.insert(q.get());
        st.ResumeTiming();
        RecordTolti t = togli_record(app.qsos_caricati, set);
        app._vista_segue_log();
        d.cerca();
        benchmark::DoNotOptimize(t.voci.size());
    }
}

// Two 100k logs: the merge steps alone (range 0) or with both files read (1).
void BM_Unisci(benchmark::State& st) {
    const QString a = banco().dir.filePath("a.adi"), b = banco().dir.filePath("b.adi");
    const QsoList la = log_con_doppi(100000), lb = bench::log_realistico(100000, bench::SEME_LOG + 1);
    scrivi_adif(a, la);
    scrivi_adif(b, lb);
    QList<FileUnione> files = leggi_file_unione({a, b}, nullptr);
    for (auto _ : st) {
        if (st.range(0)) files = leggi_file_unione({a, b}, nullptr);
        const EsitoUnione e = unisci_file(files, {}, {});
        benchmark::DoNotOptimize(e.qsos.size());
    }
}

void BM_ScriviUnito(benchmark::State& st) {
    QsoList l = bench::log_realistico(100000);
    l << bench::log_realistico(100000, bench::SEME_LOG + 1);
    const QString p = banco().dir.filePath("unito.adif");
    for (auto _ : st) benchmark::DoNotOptimize(scrivi_file_atomico(p, adif_unito_bytes(l)));
}

// The old editor: opening, a column set with its reload, a heading sort.
void BM_EditorApri(benchmark::State& st) {
    BrannocApp& app = *banco().w;
    app.qsos_caricati = bench::log_realistico(100000);
    app._vista_segue_log();
    for (auto _ : st) {
        EditorVecchioWindow e(nullptr, &app);
        e.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(e.tree->model()->rowCount());
    }
}

void BM_EditorOrdina(benchmark::State& st) {
    BrannocApp& app = *banco().w;
    app.qsos_caricati = bench::log_realistico(100000);
    app._vista_segue_log();
    EditorVecchioWindow e(nullptr, &app);
    int c = 0;
    for (auto _ : st) e._sort_preview(c++ % int(e.colonne().size()));
}

void BM_EditorColonna(benchmark::State& st) {
    const QsoList l = bench::log_realistico(100000);
    const QString campi[] = {QStringLiteral("comment"), QStringLiteral("name")};
    int k = 0;
    for (auto _ : st) {
        const QString& c = campi[k++ % 2];
        for (const QsoPtr& q : l) scrivi_campo_editor(*q, c, QStringLiteral("x"));
    }
}

}  // namespace

BENCHMARK(BM_CercaDuplicati)->ArgsProduct({{100000}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EliminaDiecimila)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Unisci)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScriviUnito)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorApri)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorOrdina)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorColonna)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return bench::esegui_con_qt<QApplication>(argc, argv, [] { banco().w.reset(); }); }
