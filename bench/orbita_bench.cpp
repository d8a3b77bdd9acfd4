// The orbit engine's hot paths: propagations a second (near-earth and deep
// space), pass searches over many satellites and days, and loading an
// element file. bench/sgp4_velocita.py times python3-sgp4 on the same sets.

#include "platform/clock.h"
#include "radio/orbita.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace zok;

namespace {

const QString ISS_1 = QStringLiteral("1 25544U 98067A   25060.50000000  .00016717  00000-0  30171-3 0  9995");
const QString ISS_2 = QStringLiteral("2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.49815368432198");
const QString SO50_1 = QStringLiteral("1 27607U 02058C   25060.25000000  .00000512  00000-0  78311-4 0  9999");
const QString SO50_2 = QStringLiteral("2 27607  64.5532 112.3456 0044982 201.2345 158.6789 14.81057623112235");
const QString MOLNIYA_1 = QStringLiteral("1 08195U 75081A   06176.33215444  .00000099  00000-0  11873-3 0   813");
const QString MOLNIYA_2 = QStringLiteral("2 08195  64.1586 279.0717 6877146 264.7651  20.2257  2.00491383225656");
const QString GEO_1 = QStringLiteral("1 43700U 18090A   25060.00000000  .00000140  00000-0  00000-0 0  9990");
const QString GEO_2 = QStringLiteral("2 43700   0.0152 266.4567 0001872 172.3456 135.2222  1.00271240023454");

// Line 2 with its node and mean anomaly moved, for many distinct satellites.
QString variante(const QString& l2, int k) {
    QString r = l2;
    const double nodo = std::fmod(r.mid(17, 8).toDouble() + 37.3 * k, 360.0);
    const double m = std::fmod(r.mid(43, 8).toDouble() + 101.7 * k, 360.0);
    r.replace(17, 8, QStringLiteral("%1").arg(nodo, 8, 'f', 4));
    r.replace(43, 8, QStringLiteral("%1").arg(m, 8, 'f', 4));
    return r;
}

MappaSatelliti mappa(int n) {
    MappaSatelliti out;
    for (int k = 0; k < n; ++k) {
        const bool iss = k % 2 == 0;
        out.inserisci(crea_satellite(QStringLiteral("SAT-%1").arg(k), iss ? ISS_1 : SO50_1, variante(iss ? ISS_2 : SO50_2, k)));
    }
    return out;
}

void propaga(benchmark::State& st, const QString& l1, const QString& l2) {
    sgp4::Satrec s;
    sgp4::da_tle(l1, l2, s);
    double r[3], v[3], t = 0;
    for (auto _ : st) {
        benchmark::DoNotOptimize(sgp4::propaga(s, t, r, v));
        benchmark::DoNotOptimize(r);
        t += 1.0;
        if (t > 1440.0) t = 0;
    }
    st.SetItemsProcessed(st.iterations());
}

void BM_propaga_vicino(benchmark::State& st) { propaga(st, ISS_1, ISS_2); }
void BM_propaga_profondo_molniya(benchmark::State& st) { propaga(st, MOLNIYA_1, MOLNIYA_2); }
void BM_propaga_profondo_geo(benchmark::State& st) { propaga(st, GEO_1, GEO_2); }

void passaggi(benchmark::State& st, int n_sat, double ore, double soglia) {
    const MappaSatelliti m = mappa(n_sat);
    OrologioFisso clock(QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC));
    imposta_orologio(&clock);
    qsizetype n = 0;
    for (auto _ : st) n = prossimi_passaggi(m, 41.5, 13.0, 0.0, ore, soglia, std::nullopt, 100000).size();
    imposta_orologio(nullptr);
    st.counters["passaggi"] = double(n);
}

// aim: under 0.3 s
void BM_passaggi_11_sat_10_giorni(benchmark::State& st) { passaggi(st, 11, 240, 0.0); }
// the dashboard's search on the UI thread; aim: under 1 s
void BM_passaggi_300_sat_24_ore(benchmark::State& st) { passaggi(st, 300, 24, 10.0); }

// aim: under 20 ms
void BM_carica_300_set(benchmark::State& st) {
    QTemporaryDir dir;
    const QString p = dir.filePath(QStringLiteral("tle.txt"));
    QByteArray testo;
    for (int k = 0; k < 300; ++k)
        testo += (QStringLiteral("SAT-%1\n").arg(k) + ISS_1 + QLatin1Char('\n') + variante(ISS_2, k) + QLatin1Char('\n')).toUtf8();
    QFile f(p);
    f.open(QIODevice::WriteOnly);
    f.write(testo);
    f.close();
    for (auto _ : st) benchmark::DoNotOptimize(carica_satelliti(p).size());
}

}  // namespace

BENCHMARK(BM_propaga_vicino);
BENCHMARK(BM_propaga_profondo_molniya);
BENCHMARK(BM_propaga_profondo_geo);
BENCHMARK(BM_passaggi_11_sat_10_giorni)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_passaggi_300_sat_24_ore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_carica_300_set)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
