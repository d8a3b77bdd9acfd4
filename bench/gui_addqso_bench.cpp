// The Add QSO window on a large log: the previous-QSO panel for one keystroke,
// the first keystroke after each kind of change of the log (the index follows
// the change), an insertion (the table refresh alone for comparison) and one
// poll of the rig card.
#include "gui/add_qso_window.h"
#include "gui/main_window.h"
#include "radio/rig_control.h"
#include "utils/file_log.h"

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

// One change of the log of kind `tipo`: 0 a QSO logged, 1 a call edited, 2 a
// file imported (appended and sorted in), 3 a QSO deleted.
void cambia(BrannocApp& app, int tipo, int k, const QsoList& importati, const QString& call) {
    switch (tipo) {
    case 0:
        app._area.aggiungi({nuovo_qso({{"call", call}, {"qso_date", "20260101"}, {"time_on", "1200"}})}, true);
        break;
    case 1: {
        const QsoPtr q = app.qsos_caricati[(k * 7919) % app.qsos_caricati.size()];
        q->set(u"call", k % 2 ? call : QStringLiteral("IK3ABD"));
        app._area.modificati({q});
        break;
    }
    case 2:
        app._area.modifica([&](QsoList& log, QsoList&) -> std::optional<CambioLog> {
            log.append(importati);
            ordina_per_data_ora(log);
            return CambioLog{CambioLog::Tipo::Aggiunta, importati};
        });
        break;
    case 3:
        app._area.rimuovi({app.qsos_caricati[(k * 7919) % app.qsos_caricati.size()]}, false);
        break;
    }
}

// The first keystroke after each kind of change, the table refresh after the
// change included; the change itself is left out of the time.
void BM_PrimoTastoDopo(benchmark::State& st) {
    AddQsoWindow& w = banco().con_log(int(st.range(1)));
    BrannocApp& app = *banco().app;
    const QString call = bench::nominativo_piu_lavorato(app.qsos_caricati);
    w._aq_call->setText(call);
    w._su_cambio_call();
    const QsoList importati = bench::log_realistico(200, 99);
    int k = 0;
    for (auto _ : st) {
        st.PauseTiming();
        cambia(app, int(st.range(0)), k++, importati, call);
        app._aggiorna_tree();
        st.ResumeTiming();
        w._aq_call->setText(call.left(call.size() - (k % 2)));
        w._su_cambio_call();
        st.PauseTiming();
        if (st.range(0) == 2) app._area.rimuovi(importati, false);  // the same import again next time
        st.ResumeTiming();
    }
}

// What following the log costs in the change itself (the same changes).
void BM_SeguiCambio(benchmark::State& st) {
    banco().con_log(int(st.range(1)));
    BrannocApp& app = *banco().app;
    const QsoList importati = bench::log_realistico(200, 99);
    int k = 0;
    for (auto _ : st) {
        cambia(app, int(st.range(0)), k++, importati, QStringLiteral("IK3ABE"));
        st.PauseTiming();
        if (st.range(0) == 2) app._area.rimuovi(importati, false);
        st.ResumeTiming();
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
        banco().app->_area.rimuovi({banco().app->qsos_caricati.last()}, false);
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
BENCHMARK(BM_PrimoTastoDopo)->ArgsProduct({{0, 1, 2, 3}, {100000}})->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SeguiCambio)->ArgsProduct({{0, 1, 2, 3}, {100000}})->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AggiornaTree)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Inserimento)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PollRadio)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) { return bench::esegui_con_qt<QApplication>(argc, argv, [] { g_banco.reset(); }); }
