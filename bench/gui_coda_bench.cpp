// The export queue, undo, deletion and the edits on a large log: snapshots,
// Select all, a refresh with a long queue, deleting the queue, the bulk set,
// the editor's find and page step, and loading the inline panel.
#include "gui/dialogs/qso_editor.h"
#include "gui/main_window.h"
#include "gui/qso_table_model.h"
#include "platform/prompts.h"
#include "utils/modifica_qso.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTableView>
#include <benchmark/benchmark.h>

#include "banco_gui.h"
#include "log_realistico.h"
#include "principale_qt.h"

using namespace zok;

namespace {

// Answers Yes to every question and shows nothing.
class PrompterSi : public Prompter {
public:
    void informazione(QObject*, const QString&, const QString&) override {}
    void avviso(QObject*, const QString&, const QString&) override {}
    void errore(QObject*, const QString&, const QString&) override {}
    bool chiedi_si_no(QObject*, const QString&, const QString&) override { return true; }
    Risposta chiedi_si_no_annulla(QObject*, const QString&, const QString&) override { return Risposta::Si; }
    bool chiedi_ok_annulla(QObject*, const QString&, const QString&) override { return true; }
    QString apri_file(QObject*, const QString&, const QString&, const FiltriFile&) override { return {}; }
    QStringList apri_files(QObject*, const QString&, const QString&, const FiltriFile&) override { return {}; }
    QString salva_file(QObject*, const QString&, const QString&, const QString&, const FiltriFile&,
                       const QString&) override {
        return {};
    }
    QString scegli_cartella(QObject*, const QString&, const QString&) override { return {}; }
    QString scegli_colore(QObject*, const QString&, const QString&) override { return {}; }
    QString chiedi_testo(QObject*, const QString&, const QString&, const QString&, bool* ok) override {
        if (ok) *ok = false;
        return {};
    }
};

struct Banco : bench::BancoGui {
    PrompterSi si;
    QsoList log;
    Banco() { imposta_prompter(&si); }
};

Banco& banco() {
    static Banco b;
    return b;
}

// The window on a fresh log of n QSOs, no queue, no filter, no undo.
BrannocApp& con_log(int n) {
    Banco& b = banco();
    BrannocApp& w = *b.w;
    if (b.log.size() != n) b.log = bench::log_realistico(n);
    w.qsos_caricati = b.log;
    w.qsos_filtrati = b.log;
    w._filtro_attivo = false;
    w._coda_export.svuota();
    w._undo_stack.clear();
    w._aggiorna_tree();
    return w;
}

void BM_PushUndo(benchmark::State& st) {
    BrannocApp& w = con_log(int(st.range(0)));
    for (auto _ : st) w._push_undo();
    st.SetLabel("10 snapshots kept");
}

// One undo, its refresh included; the snapshot it takes off is put back untimed.
void BM_UndoMain(benchmark::State& st) {
    BrannocApp& w = con_log(int(st.range(0)));
    for (auto _ : st) {
        st.PauseTiming();
        w._push_undo();
        st.ResumeTiming();
        w._undo_main();
    }
}

void BM_RefreshSolo(benchmark::State& st) {
    BrannocApp& w = con_log(int(st.range(0)));
    for (auto _ : st) w._aggiorna_tree();
}

void BM_SelezionaTutti(benchmark::State& st) {
    BrannocApp& w = con_log(int(st.range(0)));
    for (auto _ : st) {
        st.PauseTiming();
        w._coda_export.svuota();
        st.ResumeTiming();
        w._seleziona_tutti_visibili();
    }
}

// A refresh with an empty queue (range 1 = 0) and with 10k QSOs queued;
// every other queued record is an equal copy, so the marks go by signature.
void BM_AggiornaConCoda(benchmark::State& st) {
    BrannocApp& w = con_log(int(st.range(0)));
    const int in_coda = int(st.range(1));
    for (int i = 0; i < in_coda; ++i) {
        const QsoPtr& q = w.qsos_caricati[i * 7 % w.qsos_caricati.size()];
        w._coda_export.aggiungi(i % 2 ? q : std::make_shared<QsoRecord>(*q));
    }
    for (auto _ : st) {
        w._aggiorna_tree();
        QApplication::processEvents();
    }
    w._coda_export.svuota();
}

// Deleting 10k queued QSOs, the refresh included (compare BM_RefreshSolo).
void BM_EliminaCoda(benchmark::State& st) {
    BrannocApp& w = con_log(int(st.range(0)));
    for (auto _ : st) {
        st.PauseTiming();
        w.qsos_caricati = banco().log;
        w.qsos_filtrati = banco().log;
        w._undo_stack.clear();
        for (int i = 0; i < 10000; ++i) w._coda_export.aggiungi(w.qsos_caricati[i * 9]);
        st.ResumeTiming();
        w._elimina_selezione();
    }
}

void BM_ImpostaColonna(benchmark::State& st) {
    const QsoList l = bench::log_realistico(int(st.range(0)));
    int k = 0;
    for (auto _ : st) imposta_colonna(l, QStringLiteral("tx_pwr"), QString::number(k++ % 3 ? 100 : 5));
}

void BM_TrovaEditor(benchmark::State& st) {
    const QsoList l = bench::log_realistico(int(st.range(0)));
    for (auto _ : st) benchmark::DoNotOptimize(trova_qso_editor(l, QStringLiteral("nessuno")));
}

// One page step of the editor without its refresh: the record written, the next one loaded.
void BM_PassoEditor(benchmark::State& st) {
    BrannocApp& w = con_log(int(st.range(0)));
    QsoEditorDialog ed(&w, w.qsos_caricati, 0);
    int i = 0;
    for (auto _ : st) {
        const QsoPtr q = ed.record();
        for (const GruppoEditor& g : ED_CAMPI())
            for (const CampoEditor& c : g.campi) {
                const QString campo = QString::fromLatin1(c.campo);
                set_campo_qso(*q, campo, ed.entry(campo)->text().trimmed());
            }
        ed.carica(++i % 1000);
    }
}

void BM_PannelloSelezione(benchmark::State& st) {
    BrannocApp& w = con_log(int(st.range(0)));
    int r = 0;
    for (auto _ : st) {
        st.PauseTiming();
        const QModelIndex ix = w._modello_tree->index(r++ % 20, 0);
        w._riselezione_in_corso = true;
        w.tree->selectionModel()->select(ix, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        w._riselezione_in_corso = false;
        st.ResumeTiming();
        w._ep_on_select();
    }
}

}  // namespace

BENCHMARK(BM_PushUndo)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoMain)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshSolo)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelezionaTutti)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AggiornaConCoda)->Args({100000, 0})->Args({100000, 10000})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EliminaCoda)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImpostaColonna)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrovaEditor)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PassoEditor)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PannelloSelezione)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return bench::esegui_con_qt<QApplication>(argc, argv, [] { banco().w.reset(); }); }
