// The rig status bar on the main window: one whole poll against SDR Console's
// CAT protocol answered by a pty peer (target under 30 ms), and the same poll
// over a source that answers at once, which leaves the compute-and-apply step
// (target under 0.5 ms).
#include "gui/main_window.h"
#include "platform/shell.h"
#include "radio/rig_control.h"

#include "../tests/support/cat_peer.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

using namespace zok;

namespace {

class RigPronto : public RigControl {
public:
    bool disponibile() const override { return true; }
    bool connetti(bool) override { return true; }
    bool _assicura() override { return true; }
    HzOpt get_freq() override { return a; }
    std::pair<HzOpt, HzOpt> get_freq_ab() override { return {a, b}; }
    ModoOpt get_modo() override { return QStringLiteral("USB"); }
    std::pair<ModoOpt, ModoOpt> get_modo_ab() override { return {get_modo(), get_modo()}; }
    std::optional<bool> is_split() override { return false; }
    std::optional<QString> nome_radio() override { return QStringLiteral("bench"); }
    bool set_freq(qint64) override { return true; }
    bool set_modo(const QString&, bool) override { return true; }
    std::optional<bool> toggle_split() override { return false; }
    bool vfo_swap() override { return true; }
    bool chiudi_omnirig(bool) override { return false; }
    qint64 a = 14'074'000, b = 14'074'000;
};

class ShellTemp : public Shell {
public:
    explicit ShellTemp(QString b) : base(std::move(b)) {}
    QString cartella_home() const override { return base; }
    QString cartella_appdata() const override { return base; }
    QString cartella_programma() const override { return base; }
    QString base;
};

struct Banco {
    QTemporaryDir dir;
    ShellTemp sh{dir.path()};
    std::unique_ptr<BrannocApp> app;
    Banco() {
        imposta_shell(&sh);
        app = std::make_unique<BrannocApp>(OpzioniAvvio{false});
        app->resize(1400, 900);
        app->show();
    }
    void poll() {
        app->_aggiorna_barra_radio();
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
    auto rig = std::make_shared<RigPronto>();
    b.app->_omnirig = rig;
    int k = 0;
    for (auto _ : st) {
        rig->a = (k++ % 2) ? 14'074'000 : 7'074'000;
        b.poll();
    }
}
BENCHMARK(BM_PollBarraSenzaAttesaRadio)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    g_banco.reset();
    benchmark::Shutdown();
    return 0;
}
