// The DX cluster core: node lines through the reader, the grammars and the
// display rules (filters, marks, band-map entries, a 500-row cap); the worked
// index of a large log; the layout of a full band map.
#include "net/dxcluster.h"
#include "log_realistico.h"

#include <benchmark/benchmark.h>

#include <deque>

using namespace zok;
using namespace zok::dxcluster;

namespace {

QByteArray traffico(int n) {
    QByteArray out = "login: \n";
    for (int i = 0; i < n; ++i) {
        switch (i % 4) {
        case 0:
            out += QStringLiteral("DX de IK%1ABC:     %2.0  JA%3XYZ   FT8 -12dB  %4Z\r\n")
                       .arg(i % 10).arg(14000 + i % 350).arg(i % 10).arg(1000 + i % 59).toUtf8();
            break;
        case 1:
            out += QStringLiteral("  %1.5  DL%2AB   26-Dec-2026 0800Z  CW 599 <OH2XX>\n")
                       .arg(7000 + i % 300).arg(i % 10).toUtf8();
            break;
        case 2:
            out += "WWV de W0MU <18>:   SFI=150, A=5, K=2\r\n";
            break;
        default:
            out += "DX de broken\n";
        }
    }
    return out;
}

void BM_LineeFinoAllaTabella(benchmark::State& st) {
    const QByteArray dati = traffico(10000);
    const QsoList log = bench::log_realistico(2000);
    const QDateTime adesso = QDateTime::currentDateTimeUtc();
    Opzioni o;
    o.evidenzia_nuovi = true;
    for (auto _ : st) {
        IndiceLavorati ind = carica_dxcc_log(log);
        ProtocolloLettore p(0);
        std::deque<DxSpot> righe;
        Bandmap bm;
        for (qsizetype i = 0; i < dati.size(); i += 4096) {
            const auto e = p.ricevi(dati.mid(i, 4096), 10);
            for (const QString& r : e.righe) {
                const auto a = parse_riga(r, adesso);
                if (a.tipo != RigaAnalizzata::Tipo::Spot || !spot_visibile(a.spot, o)) continue;
                const auto m = marca_spot(ind, a.spot, o);
                VoceBandmap v;
                if (voce_da_spot(a.spot, m.marca, 0, &v)) bm[chiave_bandmap(v.dx, v.banda)] = v;
                righe.push_front(a.spot);
                if (righe.size() > 500) righe.pop_back();
            }
        }
        benchmark::DoNotOptimize(righe.size());
    }
}
BENCHMARK(BM_LineeFinoAllaTabella)->Unit(benchmark::kMillisecond);

void BM_IndiceLavorati100k(benchmark::State& st) {
    const QsoList log = bench::log_realistico(100000);
    for (auto _ : st) benchmark::DoNotOptimize(carica_dxcc_log(log).prefissi.size());
}
BENCHMARK(BM_IndiceLavorati100k)->Unit(benchmark::kMillisecond);

void BM_BandmapMilleVoci(benchmark::State& st) {
    Bandmap bm;
    const QStringList bande = bande_filtro();
    for (int i = 0; i < 1000; ++i) {
        const QString b = bande[i % bande.size()];
        const auto r = *intervallo_banda(b);
        bm[chiave_bandmap(QStringLiteral("K%1X").arg(i), b)] =
            VoceBandmap{QStringLiteral("K%1X").arg(i), r.da_khz + (r.a_khz - r.da_khz) * (i % 97) / 97.0,
                        b, "CW", "12:00", i, "norm"};
    }
    const auto g = geometria_bandmap(720);
    for (auto _ : st) {
        pota_bandmap(bm, 2000);
        const QStringList mostrate = bandmap_bande({});
        int n = 0;
        for (const auto& [k, v] : bm)
            n += disegno_voce(g, int(mostrate.indexOf(v.banda)), v, 2000).box.top();
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_BandmapMilleVoci)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
