// Cabrillo and contest sessions: writing and reading Cabrillo files, one
// contest QSO against a large session file, the side panel's lines and the
// move of a session into a large log.
#include "utils/adif.h"
#include "utils/cabrillo.h"
#include "utils/contest.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace zok;

namespace {

QsoList sessione(int n, int primo = 0) {
    QsoList l;
    l.reserve(n);
    const char* bande[] = {"20m", "40m", "15m", "10m", "80m"};
    for (int i = 0; i < n; ++i) {
        const int k = primo + i;
        l << nuovo_qso({{"call", QStringLiteral("DL%1XY%2").arg(k % 10).arg(k)},
                        {"qso_date", QStringLiteral("%1").arg(20240101 + k % 28)},
                        {"time_on", QStringLiteral("%1").arg(k % 24 * 100 + k % 60, 4, 10, QLatin1Char('0'))},
                        {"band", bande[k % 5]}, {"mode", "CW"}, {"freq", "14.025"}, {"rst_sent", "599"},
                        {"rst_rcvd", "599"}, {"stx", QStringLiteral("%1").arg(k % 1000 + 1, 3, 10, QLatin1Char('0'))},
                        {"srx", QString::number(k % 40)}, {"contest_id", "CQ-WW-CW"}});
    }
    return l;
}

void BM_ScriviCabrillo(benchmark::State& st) {
    const QsoList l = sessione(int(st.range(0)));
    IntestazioneCabrillo h;
    h.callsign = QStringLiteral("QA1AA");
    for (auto _ : st) benchmark::DoNotOptimize(cabrillo_bytes(l, h).size());
}
BENCHMARK(BM_ScriviCabrillo)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_LeggiCabrillo(benchmark::State& st) {
    const QString testo = QString::fromLatin1(cabrillo_bytes(sessione(int(st.range(0))), IntestazioneCabrillo{}));
    for (auto _ : st) benchmark::DoNotOptimize(leggi_cabrillo_testo(testo).size());
}
BENCHMARK(BM_LeggiCabrillo)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_QsoContestSuSessioneGrande(benchmark::State& st) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("contest_CQ-WW-CW_QA1AA.adi"));
    const QsoList base = sessione(int(st.range(0)));
    scrivi_adif(path, base);
    int k = 0;
    for (auto _ : st) {
        const EsitoContest e = aggiungi_a_file_contest(path, sessione(1, 900000 + k++)[0]);
        benchmark::DoNotOptimize(e.sessione.size());
    }
}
BENCHMARK(BM_QsoContestSuSessioneGrande)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_PannelloContest(benchmark::State& st) {
    const QsoList s = sessione(int(st.range(0)));
    for (auto _ : st) {
        const QsoList ord = sessione_ordinata(s);
        QStringList righe;
        righe.reserve(ord.size());
        for (int i = 0; i < ord.size(); ++i) righe << riga_pannello_contest(i + 1, *ord[i]);
        benchmark::DoNotOptimize(slot_contest(ord, QStringLiteral("DL1XY1"), QStringLiteral("20m"), QStringLiteral("CW")));
        benchmark::DoNotOptimize(righe.size());
    }
}
BENCHMARK(BM_PannelloContest)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_SessioneNelLog(benchmark::State& st) {
    const QsoList log = sessione(100000, 0);
    const QsoList s = sessione(int(st.range(0)), 99000);
    for (auto _ : st) {
        st.PauseTiming();
        QsoList l = log;
        QsoList filtrati;
        st.ResumeTiming();
        benchmark::DoNotOptimize(importa_sessione_in_log(l, filtrati, s));
    }
}
BENCHMARK(BM_SessioneNelLog)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
