// The WSJT-X decoders on a burst of mixed datagrams (Status, Decode, QSO
// Logged); a burst of 1,000 decodes over loopback into the monitor's socket,
// idle and beside busy threads, with what the system dropped.
#include "net/wsjtx.h"
#include "net/wsjtx_ascolto.h"
#include "net/zok_alert.h"
#include "utils/importa.h"
#include "utils/qso_da_fuori.h"
#include "log_realistico.h"
#include "principale_qt.h"
#include "../tests/support/wsjtx_datagrammi.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QUdpSocket>
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace zok;

namespace {

QList<QByteArray> datagrammi_misti(int n) {
    QList<QByteArray> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        if (i % 10 == 0) {
            out << test::status_completo(QStringLiteral("WSJT-X"), 14074000, QStringLiteral("FT8")).bytes();
        } else if (i % 10 == 1) {
            test::CampiLogged c;
            c.call = QStringLiteral("IK%1ABC").arg(i % 10);
            out << test::logged_completo(c).bytes();
        } else {
            test::CampiDecode c;
            c.snr = -(i % 25);
            c.messaggio = QStringLiteral("CQ IK%1AB%2 JN45").arg(i % 10).arg(QChar('A' + i % 26));
            out << test::decode_completo(c).bytes();
        }
    }
    return out;
}

void BM_DecodificaMonitor(benchmark::State& st) {
    const QList<QByteArray> d = datagrammi_misti(int(st.range(0)));
    for (auto _ : st) {
        int n = 0;
        for (const QByteArray& b : d) {
            const wsjtx::EsitoMonitor e = wsjtx::decodifica_monitor(b);
            if (e.messaggio) {
                if (const auto* q = std::get_if<wsjtx::QsoLogged>(&e.messaggio->corpo))
                    benchmark::DoNotOptimize(wsjtx::record_monitor(*q, QString()));
                ++n;
            }
        }
        benchmark::DoNotOptimize(n);
    }
    st.SetItemsProcessed(st.iterations() * st.range(0));
}

void BM_DecodificaListener(benchmark::State& st) {
    const QList<QByteArray> d = datagrammi_misti(int(st.range(0)));
    for (auto _ : st)
        for (const QByteArray& b : d) benchmark::DoNotOptimize(wsjtx::decodifica_listener(b));
    st.SetItemsProcessed(st.iterations() * st.range(0));
}

// One decode classified against a 100k-QSO log (the index is built once).
void BM_ClassificaDecode(benchmark::State& st) {
    QsoList log = bench::log_realistico(int(st.range(0)));
    zok_alert::IndiceLog indice;
    indice.ricostruisci(log);
    int i = 0;
    for (auto _ : st) {
        const QString call = QStringLiteral("IK%1AB%2").arg(i % 10).arg(QChar('A' + i % 26));
        benchmark::DoNotOptimize(indice.stato(call, QStringLiteral("20m"), QStringLiteral("FT8"), false, {}));
        ++i;
    }
}

// What the UI thread pays when the log is replaced: the copy of the fields
// the index reads (the build itself runs on a worker).
void BM_CopiaCampiIndice(benchmark::State& st) {
    QsoList log = bench::log_realistico(int(st.range(0)));
    for (auto _ : st) benchmark::DoNotOptimize(CopiaCampiLog(log, zok_alert::IndiceLog::campi()).size());
}
BENCHMARK(BM_CopiaCampiIndice)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_IndiceLog(benchmark::State& st) {
    QsoList log = bench::log_realistico(int(st.range(0)));
    for (auto _ : st) {
        zok_alert::IndiceLog indice;
        indice.ricostruisci(log);
        benchmark::DoNotOptimize(indice.size());
    }
}

// One received QSO added to a sorted 100k-QSO log (no table refresh).
void BM_AggiungiAlLog(benchmark::State& st) {
    QsoList base = bench::log_realistico(int(st.range(0)));
    ordina_log(base);
    for (auto _ : st) {
        st.PauseTiming();
        QsoList log = base;
        QsoList filtrati;
        bool mod = false;
        wsjtx::RigaRicevuta riga{wsjtx::decodifica_listener(test::logged_completo({}).bytes())};
        st.ResumeTiming();
        wsjtx::aggiungi_riga_al_log(riga, [&](const QsoPtr& q) { return aggiungi_qso_da_fuori(log, filtrati, mod, q); });
        benchmark::DoNotOptimize(log.size());
    }
}

// The slowest pump tick while 2,000 decodes wait, against a 100k-QSO log.
void BM_TickRaffica(benchmark::State& st) {
    QsoList log = bench::log_realistico(100000);
    for (auto _ : st) {
        st.PauseTiming();
        double ora = 0;
        zok_alert::Monitor m(zok_alert::ContestoMonitor{[&] { return log; }, [] { return std::optional<QString>(); },
                                                         {}, {}, [&] { return ora; }});
        m.stato_call(QStringLiteral("X"));  // index built before the burst
        for (int i = 0; i < 2000; ++i) {
            zok_alert::Evento e;
            e.tipo = zok_alert::Evento::Decode;
            e.decode.msg = QStringLiteral("CQ IK%1AB%2 JN45").arg(i % 10).arg(QChar('A' + i % 26));
            m.metti_evento(e);
        }
        st.ResumeTiming();
        while (m.pompa()) {
        }
    }
    st.SetItemsProcessed(st.iterations() * 2000);
}

// 1,000 decodes sent at once to the monitor's socket, with range(0) busy
// threads beside it; counts what arrived and what the system dropped.
void BM_RafficaUdp(benchmark::State& st) {
    QList<QByteArray> decode;
    for (int i = 0; i < 1000; ++i) {
        test::CampiDecode c;
        c.messaggio = QStringLiteral("CQ K%1ABC FN42").arg(i);
        decode << test::decode_completo(c).bytes();
    }
    double ricevuti = 0, persi = 0;
    for (auto _ : st) {
        st.PauseTiming();
        zok_alert::Monitor m(zok_alert::ContestoMonitor{[] { return QsoList(); }, [] { return std::optional<QString>(); },
                                                         {}, {}, [] { return 0.0; }});
        m.avvia(QStringLiteral("0"));
        const quint16 porta = m.porta_locale();
        std::atomic<bool> via{true};
        std::vector<std::thread> occupati;
        for (int i = 0; i < st.range(0); ++i)
            occupati.emplace_back([&via] {
                volatile unsigned x = 0;
                while (via.load(std::memory_order_relaxed)) x = x + 1;
            });
        QUdpSocket mittente;
        st.ResumeTiming();
        for (const QByteArray& d : decode) mittente.writeDatagram(d, QHostAddress::LocalHost, porta);
        QElapsedTimer t;
        t.start();
        while (m.ricevuti() + m.persi().value_or(0) < 1000 && t.elapsed() < 3000) std::this_thread::yield();
        st.PauseTiming();
        ricevuti += double(m.ricevuti());
        persi += double(m.persi().value_or(0));
        via = false;
        for (std::thread& th : occupati) th.join();
        m.ferma();
        st.ResumeTiming();
    }
    st.counters["ricevuti"] = benchmark::Counter(ricevuti, benchmark::Counter::kAvgIterations);
    st.counters["persi"] = benchmark::Counter(persi, benchmark::Counter::kAvgIterations);
}

}  // namespace

// Target: none of the 1,000 dropped, idle or beside twice as many busy
// threads as cores.
BENCHMARK(BM_RafficaUdp)->Arg(0)->Arg(int(std::thread::hardware_concurrency()) * 2)->Unit(benchmark::kMillisecond)->Iterations(5);

// Targets: classify in under 1 ms, add in under 50 ms, no tick over 16 ms
// (a tick handles 40 events: the burst time divided by 50).
BENCHMARK(BM_ClassificaDecode)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IndiceLog)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AggiungiAlLog)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TickRaffica)->Unit(benchmark::kMillisecond);

// Target: 10,000 mixed datagrams in under 20 ms.
BENCHMARK(BM_DecodificaMonitor)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodificaListener)->Arg(10000)->Unit(benchmark::kMillisecond);
int main(int argc, char** argv) { return bench::esegui_con_qt<QCoreApplication>(argc, argv); }
