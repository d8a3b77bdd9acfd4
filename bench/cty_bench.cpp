// Entity lookups of the country file reader over a million callsigns: plain
// calls, portable calls, prefix/home-call pairs and exact calls.

#include "utils/cty.h"

#include <QFileInfo>
#include <QStringList>
#include <benchmark/benchmark.h>

#include <random>

using namespace zok;

namespace {

constexpr int N_CALL = 1'000'000;

// A synthetic country file in the real layout, used when the system one is missing.
QString file_sintetico() {
    QString t;
    const char* lettere = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (int e = 0; e < 340; ++e) {
        t += QStringLiteral("Entity %1: %2: %3: EU: 0.0: 0.0: 0.0: P%1:\n    ").arg(e).arg(e % 40 + 1).arg(e % 90 + 1);
        for (int k = 0; k < 20; ++k)
            t += QStringLiteral("%1%2%3,").arg(QChar(lettere[(e * 7 + k) % 26])).arg(QChar(lettere[(e + k * 3) % 26])).arg(k % 10);
        for (int k = 0; k < 60; ++k) t += QStringLiteral("=X%1Y%2,").arg(e).arg(k);
        t += QStringLiteral("%1%2;\n").arg(QChar(lettere[e % 26])).arg(QChar(lettere[(e / 26) % 26]));
    }
    return t;
}

cty::LettoreCty& lettore_pronto() {
    static cty::LettoreCty l;
    static bool fatto = false;
    if (!fatto) {
        const QString sistema = QStringLiteral("/usr/share/hamradio-files/cty.dat");
        if (!(QFileInfo(sistema).isFile() && l.carica({sistema}))) l.carica_testo(file_sintetico());
        fatto = true;
    }
    return l;
}

const QStringList& nominativi() {
    static const QStringList calls = [] {
        const char* prefissi[] = {"I", "IK", "IZ", "IW", "DL", "DK", "G", "M", "2E", "F", "EA", "PA", "ON", "OK", "SP",
                                  "UA", "R", "K", "W", "N", "AA", "VE", "JA", "JH", "VK", "ZL", "PY", "LU", "ZS", "BY",
                                  "HL", "4X", "9A", "S5", "YO", "LZ", "SV", "CT", "OH", "SM", "LA", "OZ", "EI", "KH6",
                                  "KL7", "VP8", "3B8", "5B4", "A6", "HZ", "ZD7", "FR", "TK", "IS0", "IT9", "EA8"};
        const char* suffissi[] = {"", "", "", "", "", "", "/P", "/M", "/QRP", "/MM", "/3"};
        std::mt19937 rng(42);
        QStringList out;
        out.reserve(N_CALL);
        for (int i = 0; i < N_CALL; ++i) {
            const char* p = prefissi[rng() % std::size(prefissi)];
            QString c = QString::fromLatin1(p) + QString::number(rng() % 10);
            const int len = 1 + static_cast<int>(rng() % 3);
            for (int k = 0; k < len; ++k) c += QChar(u'A' + static_cast<char16_t>(rng() % 26));
            if (rng() % 25 == 0) c = QStringLiteral("DL/") + c;
            c += QString::fromLatin1(suffissi[rng() % std::size(suffissi)]);
            out << c;
        }
        return out;
    }();
    return calls;
}

void BM_CountryMilione(benchmark::State& state) {
    const auto& l = lettore_pronto();
    const QStringList& calls = nominativi();
    for (auto _ : state) {
        int trovati = 0;
        for (const QString& c : calls) trovati += l.country(c).has_value();
        benchmark::DoNotOptimize(trovati);
    }
    state.SetItemsProcessed(state.iterations() * N_CALL);
}
BENCHMARK(BM_CountryMilione)->Unit(benchmark::kMillisecond);

void BM_Iso2Milione(benchmark::State& state) {
    const auto& l = lettore_pronto();
    const QStringList& calls = nominativi();
    for (auto _ : state) {
        qsizetype n = 0;
        for (const QString& c : calls) n += l.iso2(c).size();
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations() * N_CALL);
}
BENCHMARK(BM_Iso2Milione)->Unit(benchmark::kMillisecond);

// The walk over the calls alone (reading each text), for comparison.
void BM_SoloLettura(benchmark::State& state) {
    const QStringList& calls = nominativi();
    for (auto _ : state) {
        unsigned n = 0;
        for (const QString& c : calls) n += c.isEmpty() ? 0u : c.back().unicode();
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations() * N_CALL);
}
BENCHMARK(BM_SoloLettura)->Unit(benchmark::kMillisecond);

void BM_CaricaFileDiSistema(benchmark::State& state) {
    const QString sistema = QStringLiteral("/usr/share/hamradio-files/cty.dat");
    if (!QFileInfo(sistema).isFile()) {
        state.SkipWithError("no system country file");
        return;
    }
    for (auto _ : state) {
        cty::LettoreCty l;
        benchmark::DoNotOptimize(l.carica({sistema}));
    }
}
BENCHMARK(BM_CaricaFileDiSistema)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
