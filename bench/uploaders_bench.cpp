// Request building of the online clients for a 10k-QSO log: the upload ADIF
// text, the one-record forms, the multipart body and the QO-100 filter, so
// that building a request is never the bottleneck of an upload.
#include "net/uploaders.h"
#include "log_realistico.h"

#include <benchmark/benchmark.h>

using namespace zok;

namespace {

const QsoList& log10k() {
    static const QsoList l = [] {
        QsoList q = bench::log_realistico(10000);
        for (int i = 0; i < q.size(); i += 7) {
            q[i]->set(u"prop_mode", QStringLiteral("SAT"));
            q[i]->set(u"sat_name", QStringLiteral("QO-100"));
        }
        return q;
    }();
    return l;
}

void BM_TestoUpload(benchmark::State& s) {
    for (auto _ : s) benchmark::DoNotOptimize(testo_upload_adif(log10k()));
}
BENCHMARK(BM_TestoUpload)->Unit(benchmark::kMillisecond);

void BM_FormeUnRecord(benchmark::State& s) {
    for (auto _ : s)
        for (const QsoPtr& q : log10k()) benchmark::DoNotOptimize(CloudlogUploader::_qso_to_adif_string(*q));
}
BENCHMARK(BM_FormeUnRecord)->Unit(benchmark::kMillisecond);

void BM_CorpiCloudlog(benchmark::State& s) {
    CloudlogUploader c(QStringLiteral("https://log.example"), QStringLiteral("key"), QStringLiteral("1"));
    for (auto _ : s)
        for (const QsoPtr& q : log10k()) benchmark::DoNotOptimize(c.corpo_upload(*q));
}
BENCHMARK(BM_CorpiCloudlog)->Unit(benchmark::kMillisecond);

void BM_Multipart(benchmark::State& s) {
    const QString adif = testo_upload_adif(log10k());
    ClublogUploader c(QStringLiteral("a@b.c"), QStringLiteral("pw"), QStringLiteral("IK1ABC"), {},
                      QStringLiteral("https://clublog.example"));
    for (auto _ : s) benchmark::DoNotOptimize(c.corpo_bulk(adif, uploaders::NOME_FILE_ADIF, nullptr));
}
BENCHMARK(BM_Multipart)->Unit(benchmark::kMillisecond);

void BM_FiltroQO100(benchmark::State& s) {
    for (auto _ : s) benchmark::DoNotOptimize(QO100Uploader::_filtra_qo100(log10k()));
}
BENCHMARK(BM_FiltroQO100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
