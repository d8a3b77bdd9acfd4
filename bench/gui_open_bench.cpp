// File > Open of a large log through the main window: read, decode, repair,
// strict parse, sort, hand to the table.
#include "gui/main_window.h"
#include "platform/shell.h"
#include "platform/adif_strict.h"
#include "utils/adif.h"
#include "utils/file_log.h"
#include <QFile>
#include "utils/qso_record.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace zok;

namespace {

// About 15 fields and 240 bytes a record, in file order by date as logs are.
QsoList log_generato(int n) {
    QsoList out;
    out.reserve(n);
    static const char* bande[] = {"20m", "40m", "15m", "10m", "80m", "2m"};
    static const char* modi[] = {"SSB", "CW", "FT8", "FT4", "RTTY"};
    for (int i = 0; i < n; ++i) {
        QsoPtr q = nuovo_qso();
        const int giorno = i / 200;
        q->set(u"call", QStringLiteral("IK%1AB%2").arg(i % 10).arg(QChar('A' + i % 26)));
        q->set(u"qso_date", QDate(2015, 1, 1).addDays(giorno).toString(QStringLiteral("yyyyMMdd")));
        q->set(u"time_on", QStringLiteral("%1%2%3").arg(i % 24, 2, 10, QChar('0')).arg(i % 60, 2, 10, QChar('0')).arg(i % 59, 2, 10, QChar('0')));
        q->set(u"band", QString::fromLatin1(bande[i % 6]));
        q->set(u"mode", QString::fromLatin1(modi[i % 5]));
        q->set(u"freq", QStringLiteral("14.%1").arg(i % 1000, 3, 10, QChar('0')));
        q->set(u"rst_sent", QStringLiteral("59"));
        q->set(u"rst_rcvd", QStringLiteral("57"));
        q->set(u"name", QStringLiteral("Operator %1").arg(i % 997));
        q->set(u"qth", QStringLiteral("Città %1").arg(i % 311));
        q->set(u"gridsquare", QStringLiteral("JN%1ab").arg(40 + i % 10));
        q->set(u"country", QStringLiteral("Italy"));
        q->set(u"dxcc", QStringLiteral("248"));
        q->set(u"station_callsign", QStringLiteral("IU1ZZZ"));
        q->set(u"comment", QStringLiteral("tnx qso 73"));
        out.append(q);
    }
    return out;
}

class ShellBench : public Shell {
public:
    explicit ShellBench(QString base) : m_base(std::move(base)) {}
    QString cartella_home() const override { return m_base; }
    QString cartella_appdata() const override { return m_base; }
    QString cartella_programma() const override { return m_base; }

private:
    QString m_base;
};

void BM_ApriLog(benchmark::State& st) {
    QTemporaryDir dir;
    ShellBench sh(dir.path());
    imposta_shell(&sh);
    const QString path = dir.filePath(QStringLiteral("grande.adi"));
    scrivi_adif(path, log_generato(int(st.range(0))));
    BrannocApp w(OpzioniAvvio{false});
    for (auto _ : st) {
        w._carica_adif_da_path(path);
        benchmark::DoNotOptimize(w.qsos_caricati.size());
    }
    st.SetItemsProcessed(st.iterations() * st.range(0));
    imposta_shell(nullptr);
}
BENCHMARK(BM_ApriLog)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The steps alone, to see where the time goes.
void BM_Passi(benchmark::State& st) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grande.adi"));
    scrivi_adif(path, log_generato(100000));
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    const QByteArray dati = f.readAll();
    const QString testo = decodifica_log(dati);
    const QString riparato = fix_adif(testo);
    QsoList q = leggi_log_rigoroso(path);
    for (auto _ : st) {
        switch (st.range(0)) {
            case 0: benchmark::DoNotOptimize(decodifica_log(dati)); break;
            case 1: benchmark::DoNotOptimize(fix_adif(testo)); break;
            case 2: benchmark::DoNotOptimize(lettore_adif_rigoroso().leggi(riparato)); break;
            case 3: {
                QsoList c = q;
                ordina_per_data_ora(c);
                break;
            }
        }
    }
}
BENCHMARK(BM_Passi)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
