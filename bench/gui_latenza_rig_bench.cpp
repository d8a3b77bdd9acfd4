// The UI thread while the rig is read: the rig bar, the live display and the
// Add QSO window open on SDR Console's CAT port, the event loop measured by
// the latency probe. Reported per case: the worst gap between two events of
// the UI thread (target under 50 ms, silent peer included), the readings
// made (one a second for the three windows together), and for an answering
// peer the time from a window's request to the reading in its hands and
// from a command to its answer (target under 1 ms).
#include "gui/add_qso_window.h"
#include "gui/main_window.h"
#include "radio/servizio_rig.h"

#include "../tests/support/attendi.h"
#include "../tests/support/attendi_rig.h"
#include "../tests/support/cat_peer.h"
#include "../tests/support/sonda_latenza.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <benchmark/benchmark.h>

#include "banco_gui.h"
#include "principale_qt.h"

using namespace zok;

namespace {

void gira(int ms) {
    QElapsedTimer t;
    t.start();
    test::attendi([&] { return t.elapsed() >= ms; }, ms + 2000);
}

// A fresh main window with the three rig windows on `porta`.
struct Banco : bench::BancoGui {
    explicit Banco(const QString& porta) {
        w->_imposta_backend_radio(QStringLiteral("sdrconsole"), porta);
        w->apri_display_radio();
        w->apri_aggiungi_qso();
        gira(100);  // the first painting
    }
    ServizioRig& servizio() { return ServizioRig::di(*w); }
};

void copione(test::PeerCat& peer) {
    peer.rispondi("FA;", "FA00014074000;");
    peer.rispondi("FB;", "FB00014074000;");
    peer.rispondi("MD;", "MD2;");
}

// `secondi` of an operator's time with every rig window open.
void misura(benchmark::State& st, const QString& porta, int secondi) {
    for (auto _ : st) {
        Banco b(porta);
        test::SondaLatenza sonda;
        gira(secondi * 1000);
        st.counters["buco_peggiore_ms"] = double(sonda.peggiore_ms());
        st.counters["letture_al_secondo"] = double(b.servizio().letture_fatte()) / secondi;
    }
}

// SDR Console closed, its port still there: nothing ever answers.
void BM_LatenzaPeerMuto(benchmark::State& st) {
    test::PeerCat muto;
    misura(st, muto.percorso(), 5);
}
BENCHMARK(BM_LatenzaPeerMuto)->Unit(benchmark::kSecond)->Iterations(1);

void BM_LatenzaPeerCheRisponde(benchmark::State& st) {
    test::PeerCat peer;
    copione(peer);
    misura(st, peer.percorso(), 4);
}
BENCHMARK(BM_LatenzaPeerCheRisponde)->Unit(benchmark::kSecond)->Iterations(1);

// A window's request to the reading in its hands (three CAT exchanges), and a
// command's round trip (one exchange), on an answering peer.
void BM_RispostaPeerCheRisponde(benchmark::State& st) {
    test::PeerCat peer;
    copione(peer);
    auto sdr = std::make_shared<SDRConsoleControl>(peer.percorso());
    ServizioRig s;
    LettoreRig lettore;
    qint64 peggiore_lettura = 0, peggiore_comando = 0, somma_lettura = 0, somma_comando = 0, n = 0;
    for (auto _ : st) {
        QElapsedTimer t;
        t.start();
        qint64 lettura = -1;
        lettore.chiedi(s, sdr, false, [&](const LetturaRig&) { lettura = t.nsecsElapsed(); });
        test::attendi_rig(s);
        t.restart();
        qint64 comando = -1;
        s.comanda<HzOpt>(sdr, [](RigControl& r) { return r.get_freq(); }, nullptr,
                         [&](const EsitoRig<HzOpt>&) { comando = t.nsecsElapsed(); }, TipoComando::legge);
        test::attendi_rig(s);
        peggiore_lettura = std::max(peggiore_lettura, lettura);
        peggiore_comando = std::max(peggiore_comando, comando);
        somma_lettura += lettura;
        somma_comando += comando;
        ++n;
    }
    st.counters["lettura_ms"] = double(somma_lettura) / double(std::max<qint64>(n, 1)) / 1e6;
    st.counters["lettura_peggiore_ms"] = double(peggiore_lettura) / 1e6;
    st.counters["comando_ms"] = double(somma_comando) / double(std::max<qint64>(n, 1)) / 1e6;
    st.counters["comando_peggiore_ms"] = double(peggiore_comando) / 1e6;
}
BENCHMARK(BM_RispostaPeerCheRisponde)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace

int main(int argc, char** argv) { return bench::esegui_con_qt<QApplication>(argc, argv); }
