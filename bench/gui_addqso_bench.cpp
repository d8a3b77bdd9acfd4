// The Add QSO window on a large log: the previous-QSO panel for one keystroke,
// its index rebuilt after a change of the log, an insertion (the table
// refresh alone for comparison) and one poll of the rig card.
#include "gui/add_qso_window.h"
#include "gui/main_window.h"
#include "radio/rig_control.h"

#include <QApplication>
#include <QLineEdit>
#include <benchmark/benchmark.h>

#include "banco_gui.h"
#include "log_realistico.h"
#include "../tests/support/attendi_rig.h"
#include "rig_fisso.h"
#include "principale_qt.h"

using namespace zok;

namespace {

struct Banco : bench::BancoGui {
    BrannocApp* app = w.get();
    QPointer<AddQsoWindow> finestra;
    Banco() { app->_omnirig = std::make_shared<bench::RigFisso>(QStringLiteral("USB-D")); }
    AddQsoWindow& con_log(int n) {
        if (app->qsos_caricati.size() != n) {
            app->qsos_caricati = bench::log_realistico(n);
            app->qsos_filtrati.clear();
            app->_filtro_attivo = false;
            app->_aggiorna_tree();
        }
        if (!finestra) {
            app->apri_aggiungi_qso();
            finestra = app->_aggiungi_qso_dlg;
        }
        return *finestra;
    }
};
std::unique_ptr<Banco> g_banco;
Banco& banco() {
    if (!g_banco) g_banco = std::make_unique<Banco>();
    return *g_banco;
}

// One keystroke in the call entry of the station worked most often (about
// 400 earlier QSOs at 100k).
void BM_PannelloTasto(benchmark::State& st) {
    AddQsoWindow& w = banco().con_log(int(st.range(0)));
    const QString call = bench::nominativo_piu_lavorato(banco().app->qsos_caricati);
    w._aq_call->setText(call.left(3));
    w._su_cambio_call();  // the index is built
    const QStringList testi = {call.left(call.size() - 1), call, call + QStringLiteral("/P")};
    int k = 0;
    for (auto _ : st) {
        w._aq_call->setText(testi[k++ % testi.size()]);
        w._su_cambio_call();
    }
}

// The first keystroke after the log changed: the index is rebuilt.
void BM_PannelloDopoModifica(benchmark::State& st) {
    AddQsoWindow& w = banco().con_log(int(st.range(0)));
    const QString call = bench::nominativo_piu_lavorato(banco().app->qsos_caricati);
    for (auto _ : st) {
        Q_EMIT banco().app->tree_aggiornato();
        w._aq_call->setText(call);
        w._su_cambio_call();
    }
}

void BM_AggiornaTree(benchmark::State& st) {
    banco().con_log(int(st.range(0)));
    for (auto _ : st) banco().app->_aggiorna_tree();
}

// An insertion, the table refresh included.
void BM_Inserimento(benchmark::State& st) {
    AddQsoWindow& w = banco().con_log(int(st.range(0)));
    for (auto _ : st) {
        w._aq_call->setText(QStringLiteral("IK3ABD"));
        w.inserisci();
        st.PauseTiming();
        banco().app->qsos_caricati.removeLast();
        st.ResumeTiming();
    }
}

void BM_PollRadio(benchmark::State& st) {
    AddQsoWindow& w = banco().con_log(1000);
    for (auto _ : st) {
        w._radio_poll();
        test::attendi_rig(*banco().app);  // the card shows the worker's reading
        st.PauseTiming();
        after_cancel(w._poll_job);  // one poll chain only
        st.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_PannelloTasto)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PannelloDopoModifica)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AggiornaTree)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Inserimento)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PollRadio)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) { return bench::esegui_con_qt<QApplication>(argc, argv, [] { g_banco.reset(); }); }
