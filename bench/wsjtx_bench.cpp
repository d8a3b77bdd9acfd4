// The WSJT-X decoders on a burst of mixed datagrams (Status, Decode, QSO Logged).
#include "net/wsjtx.h"
#include "../tests/support/wsjtx_datagrammi.h"

#include <benchmark/benchmark.h>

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

}  // namespace

// Target: 10,000 mixed datagrams in under 20 ms.
BENCHMARK(BM_DecodificaMonitor)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodificaListener)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
