// The ZOK Alert window on a 100k-QSO log, shown at its opening size: the
// slowest tick (pump, boxes, painting) at 50 decodes a period, and the first
// tick after another 100k log is opened (its index is built on a worker).
#include "gui/main_window.h"
#include "gui/wsjtx/zok_alert_window.h"
#include "platform/pianificatore.h"
#include "platform/udp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <memory>
#include <benchmark/benchmark.h>

#include "banco_gui.h"
#include "log_realistico.h"
#include "principale_qt.h"

using namespace zok;

namespace {

struct Banco : bench::BancoGui {
    Banco() : BancoGui(false) {
        // Never the host's 2237: every socket on a free port.
        imposta_fabbrica_socket_udp([](const OpzioniSocketUdp& o, QString* e) {
            OpzioniSocketUdp l = o;
            l.porta = 0;
            return apri_socket_udp_sistema(l, e);
        });
    }
    ~Banco() { imposta_fabbrica_socket_udp({}); }
};

Banco& banco() {
    static Banco b;
    return b;
}

QStringList calls_del_log(const QsoList& log, int n) {
    QStringList out;
    for (int i = 0; i < log.size() && out.size() < n; i += 997) out << log[i]->get(u"call");
    return out;
}

// Puts one period of decodes in the queue: half stations of the log, half new.
void periodo(ZOKAlertWindow& w, const QStringList& noti, int k, int n) {
    for (int i = 0; i < n; ++i) {
        zok_alert::Evento e;
        e.tipo = zok_alert::Evento::Decode;
        e.decode.ms = quint32(k) * 15000;
        e.decode.snr = -(i % 24);
        e.decode.modo = QStringLiteral("~");
        const QString call = i % 2 ? noti[(k * n + i) % noti.size()] : QStringLiteral("K%1X%2").arg(k).arg(i);
        e.decode.msg = i % 7 == 0 ? QStringLiteral("QD4TLV %1 -12").arg(call) : QStringLiteral("CQ %1 FN42").arg(call);
        w.monitor().metti_evento(e);
    }
}

// The slowest tick in ms: one pump and the painting it causes.
double tick_massimo(PianificatoreManuale& pian, ZOKAlertWindow& w) {
    double peggiore = 0;
    do {
        QElapsedTimer t;
        t.start();
        pian.avanza(30);
        QCoreApplication::processEvents();
        peggiore = std::max(peggiore, t.nsecsElapsed() / 1e6);
    } while (!w.monitor().coda_vuota());
    return peggiore;
}

// The window at its opening size on the main window's 100k-QSO log.
struct Finestra {
    Banco& b = banco();
    PianificatoreManuale pian;
    QsoList log = bench::log_realistico(100000);
    std::unique_ptr<ZOKAlertWindow> w;
    QStringList noti;
    Finestra() {
        b.w->qsos_caricati = log;
        w = std::make_unique<ZOKAlertWindow>(b.w.get(), b.w.get());
        w->resize(920, 600);
        w->show();
        noti = calls_del_log(log, 100);
        pian.avanza(300);
    }
};

void BM_TickPeriodoDa50(benchmark::State& st) {
    Finestra f;
    PianificatoreManuale& pian = f.pian;
    ZOKAlertWindow& w = *f.w;
    const QStringList& noti = f.noti;
    // The first classification builds the index on a worker: let it arrive.
    periodo(w, noti, 0, 50);
    tick_massimo(pian, w);
    while (w.monitor().indice_in_costruzione()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    double peggiore = 0;
    int k = 1;
    for (auto _ : st) {
        periodo(w, noti, k++, int(st.range(0)));
        const double t = tick_massimo(pian, w);
        peggiore = std::max(peggiore, t);
        st.SetIterationTime(t / 1000.0);
    }
    st.counters["tick_max_ms"] = peggiore;
}
BENCHMARK(BM_TickPeriodoDa50)->Arg(50)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

// Another 100k log opened while the window runs: the next decode's tick.
void BM_PrimoTickDopoAltroLog(benchmark::State& st) {
    Finestra f;
    Banco& b = f.b;
    PianificatoreManuale& pian = f.pian;
    ZOKAlertWindow& w = *f.w;
    const QsoList& log = f.log;
    const QStringList& noti = f.noti;
    int k = 0;
    double peggiore = 0, apertura = 0, fetta = 0;
    for (auto _ : st) {
        QsoList altro = log;
        QElapsedTimer a;
        a.start();
        // Every follower of the log hears it: the monitor copies the fields
        // it reads and hands the build to a worker.
        b.w->_area.sostituisci(std::move(altro));
        apertura = std::max(apertura, a.nsecsElapsed() / 1e6);
        QElapsedTimer t;
        t.start();
        periodo(w, noti, k++, 1);
        pian.avanza(30);
        QCoreApplication::processEvents();
        const double tick = t.nsecsElapsed() / 1e6;
        peggiore = std::max(peggiore, tick);
        st.SetIterationTime(tick / 1000.0);
        // The copy goes a slice per turn of the event loop: the longest turn.
        while (w.monitor().indice_in_costruzione()) {
            QElapsedTimer f;
            f.start();
            QCoreApplication::processEvents();
            fetta = std::max(fetta, f.nsecsElapsed() / 1e6);
        }
    }
    st.counters["tick_max_ms"] = peggiore;
    st.counters["annuncio_ms"] = apertura;
    st.counters["turno_max_ms"] = fetta;
}
BENCHMARK(BM_PrimoTickDopoAltroLog)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

// Target: no tick over 16 ms.
int main(int argc, char** argv) {
    return bench::esegui_con_qt<QApplication>(argc, argv, [] { banco().w.reset(); });
}
