// The rig status bar on the main window: one whole poll against SDR Console's
// CAT protocol answered by a pty peer (target under 30 ms), and the same poll
// over a source that answers at once, which leaves the hand-over to the rig's
// worker and back and the compute-and-apply step (target under 0.5 ms).
#include "gui/main_window.h"
#include "radio/rig_control.h"

#include "../tests/support/attendi_rig.h"
#include "../tests/support/cat_peer.h"

#include <QApplication>
#include <QTimer>
#include <benchmark/benchmark.h>

#include "banco_gui.h"
#include "rig_fisso.h"
#include "principale_qt.h"

using namespace zok;

namespace {

struct Banco : bench::BancoGui {
    BrannocApp* app = w.get();
    // A poll ends when the rig's worker has answered and the bar shows it.
    void poll() {
        app->_aggiorna_barra_radio();
        test::attendi_rig(*app);
        app->_radiobar_job->stop();  // the timer never fires on its own here
    }
};

std::unique_ptr<Banco> g_banco;
Banco& banco() {
    if (!g_banco) g_banco = std::make_unique<Banco>();
    return *g_banco;
}

// QO-100 uplink: FA, FB and MD over the pty, the downlink computed and shown.
void BM_PollBarraSdrConsole(benchmark::State& st) {
    test::PeerCat peer;
    peer.rispondi("FA;", "FA02400250000;");
    peer.rispondi("FB;", "FB02400250000;");
    peer.rispondi("MD;", "MD2;");
    Banco& b = banco();
    b.app->_imposta_backend_radio(QStringLiteral("sdrconsole"), peer.percorso());
    for (auto _ : st) b.poll();
    b.app->_imposta_backend_radio(QStringLiteral("omnirig"));
}
BENCHMARK(BM_PollBarraSdrConsole)->Unit(benchmark::kMillisecond);

// The same poll with a source that answers at once; A alternates so that the
// labels change on every poll.
void BM_PollBarraSenzaAttesaRadio(benchmark::State& st) {
    Banco& b = banco();
    auto rig = std::make_shared<bench::RigFisso>();
    b.app->_omnirig = rig;
    int k = 0;
    for (auto _ : st) {
        rig->a = (k++ % 2) ? 14'074'000 : 7'074'000;
        b.poll();
    }
}
BENCHMARK(BM_PollBarraSenzaAttesaRadio)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return bench::esegui_con_qt<QApplication>(argc, argv, [] { g_banco.reset(); }); }
