// Country enrichment, satellite band correction, normalisation and the
// satellite checker's scan over large logs.
#include "log_realistico.h"
#include "utils/arricchimento.h"
#include "utils/dottore_sat.h"
#include "utils/normalizza.h"

#include <benchmark/benchmark.h>

using namespace zok;

namespace {

QsoList senza_country(int n) {
    QsoList l = bench::log_realistico(n);
    for (const QsoPtr& q : l) q->rimuovi(u"country");
    return l;
}

QsoList copia_profonda(const QsoList& l) {
    QsoList out;
    out.reserve(l.size());
    for (const QsoPtr& q : l) out << std::make_shared<QsoRecord>(*q);
    return out;
}

// Times `passo` on a fresh deep copy of `base` each round; the copying and the
// freeing of the previous copy stay untimed.
template <class Passo>
void su_copie(benchmark::State& s, const QsoList& base, Passo passo) {
    QsoList l;
    for (auto _ : s) {
        s.PauseTiming();
        l = copia_profonda(base);
        s.ResumeTiming();
        benchmark::DoNotOptimize(passo(l));
    }
}

void BM_ArricchisciCountry(benchmark::State& s) {
    const QsoList base = senza_country(int(s.range(0)));
    su_copie(s, base, [&](QsoList& l) { return arricchisci_country_qsos(l); });
}
BENCHMARK(BM_ArricchisciCountry)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_DeduciCountry(benchmark::State& s) {
    const QsoList base = senza_country(int(s.range(0)));
    su_copie(s, base, [&](QsoList& l) { return deduci_country_qsos(l); });
}
BENCHMARK(BM_DeduciCountry)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_RigheConferma(benchmark::State& s) {
    const QsoList base = senza_country(int(s.range(0)));
    for (auto _ : s) benchmark::DoNotOptimize(righe_conferma(base));
}
BENCHMARK(BM_RigheConferma)->Arg(10000)->Unit(benchmark::kMillisecond);

QsoList log_sat(int n) {
    QsoList l = bench::log_realistico(n);
    for (int i = 0; i < n; i += 10) {
        l[i]->set(u"sat_name", i % 20 ? QStringLiteral("rs44") : QStringLiteral("qo100"));
        l[i]->set(u"prop_mode", QStringLiteral("SAT"));
        l[i]->set(u"band", QStringLiteral("infm"));
    }
    return l;
}

void BM_CorreggiBandaSatellite(benchmark::State& s) {
    const QsoList base = log_sat(int(s.range(0)));
    su_copie(s, base, [&](QsoList& l) { return correggi_banda_satellite(l); });
}
BENCHMARK(BM_CorreggiBandaSatellite)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_Fase1(benchmark::State& s) {
    QsoList base = bench::log_realistico(int(s.range(0)));
    // 15 fields each, 30 in the union: every tenth QSO brings 15 others
    for (int i = 0; i < base.size(); i += 10)
        for (int k = 0; k < 15; ++k) base[i]->set(QStringLiteral("app_extra_%1").arg(k), QStringLiteral("x"));
    su_copie(s, base, [&](QsoList& l) { return normalizza_fase1(l); });
}
BENCHMARK(BM_Fase1)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_Fase2Applica(benchmark::State& s) {
    const QsoList base = bench::log_realistico(int(s.range(0)));
    const QList<std::pair<QString, QString>> scelti{
        {"OPERATOR", "IK2ABC"}, {"MY_GRIDSQUARE", "JN45"}, {"QSL_SENT", "N"}, {"QSL_RCVD", "N"}, {"QSO_COMPLETE", "Y"}};
    su_copie(s, base, [&](QsoList& l) { return applica_fase2(l, scelti); });
}
BENCHMARK(BM_Fase2Applica)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ScansioneSat(benchmark::State& s) {
    const QsoList base = log_sat(int(s.range(0)));
    for (auto _ : s) benchmark::DoNotOptimize(scansiona_sat(base));
}
BENCHMARK(BM_ScansioneSat)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
