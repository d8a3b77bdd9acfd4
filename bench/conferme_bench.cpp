// Confirmations: merging a download into a large log, the LoTW alignment's
// comparison, reading a large LoTW report, saving SWL reports against a large
// SWL log file.
#include "net/conferme.h"
#include "net/lotw_align.h"
#include "net/swl.h"

#include <QDate>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "log_realistico.h"

using namespace zok;

namespace {

QsoList log_grande(int n) { return bench::log_realistico(n); }

// Confirmations for every other QSO of the log (half of them a day late), plus
// details for the alignment.
QsoList scaricati_da(const QsoList& log, int n) {
    QsoList out;
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        const QsoRecord& s = *log[(i * 2) % log.size()];
        QString data = s.get(u"qso_date");
        if (i % 2) data = QDate::fromString(data, QStringLiteral("yyyyMMdd")).addDays(1).toString(QStringLiteral("yyyyMMdd"));
        out << nuovo_qso({{"call", s.get(u"call")}, {"qso_date", data}, {"band", s.get(u"band").toUpper()},
                          {"mode", s.get(u"mode")}, {"qsl_rcvd", "Y"}, {"qslrdate", "20240301"},
                          {"dxcc", "291"}, {"country", "UNITED STATES OF AMERICA"}, {"cqz", "05"}, {"ituz", "08"},
                          {"state", "MA"}, {"cont", "NA"}, {"pfx", "K1"}});
    }
    return out;
}

void BM_MergeDownload(benchmark::State& st) {
    const QsoList log = log_grande(100000);
    const QsoList scaricati = scaricati_da(log, int(st.range(0)));
    for (auto _ : st) {
        const EsitoMerge e = _merge_download_in_log(log, scaricati, "lotw_qsl_rcvd", "lotw_qslrdate");
        benchmark::DoNotOptimize(e.abbinati);
    }
}
BENCHMARK(BM_MergeDownload)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// One call with 20k QSOs (a club station worked every day for years) inside
// a 100k log, against 20k report records of that call: each a QSO of the log,
// a day late, or one the log does not hold.
const bool descritto_dominante = (bench::descrivi_log("log_dominante", "log realistico + 20k QSO di un solo nominativo (IQ2DOM)"), true);
void BM_MergeChiamataDominante(benchmark::State& st) {
    const int n = int(st.range(0));
    QsoList log = log_grande(100000);
    const char* bande[] = {"20m", "40m", "80m", "2m"};
    const char* modi[] = {"FT8", "SSB", "CW"};
    QsoList suoi;
    for (int i = 0; i < n; ++i)
        suoi << nuovo_qso({{"call", "IQ2DOM"}, {"qso_date", QDate(2008, 1, 1).addDays(i / 3).toString(QStringLiteral("yyyyMMdd"))},
                           {"time_on", QStringLiteral("%1").arg(i % 2400, 4, 10, QChar('0'))},
                           {"band", bande[i % 4]}, {"mode", modi[(i / 4) % 3]}});
    log << suoi;
    QsoList scaricati;
    for (int i = 0; i < n; ++i) {
        const QsoRecord& s = *suoi[(i * 7919) % n];
        QString data = s.get(u"qso_date");
        if (i % 4 == 1) data = QDate::fromString(data, QStringLiteral("yyyyMMdd")).addDays(1).toString(QStringLiteral("yyyyMMdd"));
        if (i % 10 == 3) data = QStringLiteral("19990101");
        scaricati << nuovo_qso({{"call", "IQ2DOM"}, {"qso_date", data}, {"band", s.get(u"band").toUpper()},
                                {"mode", s.get(u"mode")}, {"qsl_rcvd", "Y"}, {"qslrdate", "20240301"}});
    }
    for (auto _ : st) {
        const EsitoMerge e = _merge_download_in_log(log, scaricati, "lotw_qsl_rcvd", "lotw_qslrdate");
        benchmark::DoNotOptimize(e.abbinati);
    }
}
BENCHMARK(BM_MergeChiamataDominante)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_CalcolaAllineamento(benchmark::State& st) {
    const QsoList log = log_grande(100000);
    const QsoList scaricati = scaricati_da(log, int(st.range(0)));
    const QStringList campi = lotw_align::campi_default();
    const lotw_align::Politiche pol = lotw_align::politiche_default();
    for (auto _ : st) {
        const lotw_align::Allineamento a = lotw_align::calcola_allineamento(log, scaricati, campi, pol);
        benchmark::DoNotOptimize(a.stats.modifiche);
    }
}
BENCHMARK(BM_CalcolaAllineamento)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_LeggiRapportoLotw(benchmark::State& st) {
    QString testo = QStringLiteral("ARRL Logbook of the World Status Report\n<PROGRAMID:4>LoTW\n"
                                   "<APP_LoTW_LASTQSL:19>2024-03-01 10:00:00\n<eoh>\n");
    const QsoList log = log_grande(int(st.range(0)) * 2);
    for (int i = 0; i < st.range(0); ++i) {
        const QsoRecord& s = *log[i * 2];
        const QString call = s.get(u"call");
        testo += QStringLiteral("<APP_LoTW_OWNCALL:6>IU1ZZZ\n<CALL:%1>%2\n<BAND:%3>%4\n<MODE:%5>%6\n"
                                "<QSO_DATE:8>%7\n<APP_LoTW_RXQSO:19>2024-01-01 09:00:00 // QSO record inserted/modified at LoTW\n"
                                "<TIME_ON:6>120000\n<QSL_RCVD:1>Y\n<QSLRDATE:8>20240301\n<DXCC:3>291 // UNITED STATES\n"
                                "<CQZ:2>05\n<ITUZ:2>08\n<eor>\n")
                     .arg(call.size()).arg(call).arg(s.get(u"band").size()).arg(s.get(u"band"))
                     .arg(s.get(u"mode").size()).arg(s.get(u"mode")).arg(s.get(u"qso_date"));
    }
    for (auto _ : st) {
        const QsoList r = lotw_align::parse_lotw_adif(testo);
        benchmark::DoNotOptimize(r.size());
    }
}
BENCHMARK(BM_LeggiRapportoLotw)->Arg(50000)->Unit(benchmark::kMillisecond);

const bool descritto = (bench::descrivi_log("log_swl", "rapporti SWL I<n>-<k>-AB, 20M SSB, un giorno"), true);

void BM_SalvaSwl(benchmark::State& st) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("swl_log.adi");
    QsoList esistenti;
    for (int i = 0; i < st.range(0); ++i)
        esistenti << nuovo_qso({{"call", QStringLiteral("I%1-%2-AB").arg(i % 10).arg(100 + i)},
                                {"qso_date", "20240101"}, {"time_on", "1200"}, {"band", "20M"}, {"mode", "SSB"},
                                {"app_eqsl_swl", "Y"}});
    salva_swl_log(path, esistenti);
    QsoList nuovi;
    for (int i = 0; i < 50; ++i)
        nuovi << nuovo_qso({{"call", QStringLiteral("I%1-%2-AB").arg(i % 10).arg(100 + i * 7)},
                            {"qso_date", "20240101"}, {"band", "20M"}, {"mode", "SSB"}});
    for (auto _ : st) {
        // Every record is known after the first round: each round reads the file and writes nothing.
        const EsitoSalvaSwl e = salva_swl_log(path, nuovi);
        benchmark::DoNotOptimize(e.scritti);
    }
}
BENCHMARK(BM_SalvaSwl)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
