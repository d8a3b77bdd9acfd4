// The DX cluster window: 10,000 node lines through the reader's grammars and
// the 400 ms drain into the real table model (filters, marks, band-map
// entries, the 500-row cap, the count label), with the table shown; and a
// band map of 1,000 entries drawn on its canvas.
#include "banco_gui.h"
#include "gui/dxcluster/bandmap_window.h"
#include "gui/dxcluster/dxcluster_window.h"
#include "log_realistico.h"
#include "net/dxcluster.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace zok;
using namespace zok::dxcluster;

namespace {

QStringList righe(int n) {
    QStringList out;
    for (int i = 0; i < n; ++i) {
        switch (i % 4) {
        case 0:
            out << QStringLiteral("DX de IK%1ABC:     %2.0  JA%3XYZ   FT8 -12dB  %4Z")
                       .arg(i % 10).arg(14000 + i % 350).arg(i % 10).arg(1000 + i % 59);
            break;
        case 1:
            out << QStringLiteral("  %1.5  DL%2AB   26-Dec-2026 0800Z  CW 599 <OH2XX>").arg(7000 + i % 300).arg(i % 10);
            break;
        case 2:
            out << QStringLiteral("WWV de W0MU <18>:   SFI=150, A=5, K=2");
            break;
        default:
            out << QStringLiteral("DX de broken");
        }
    }
    return out;
}

void BM_DrenaggioNellaTabella(benchmark::State& st) {
    bench::BancoGui b(false);
    b.w->qsos_caricati = bench::log_realistico(2000);
    DXClusterWindow win(b.w.get(), b.w.get());
    win._opz.evidenzia_nuovi = true;
    win._opz.notifica_dxcc = win._opz.suono_dxcc = false;
    win._carica_dxcc_log();
    win.resize(980, 620);
    win.show();
    const QStringList linee = righe(10000);
    const QDateTime adesso = QDateTime::currentDateTimeUtc();
    for (auto _ : st) {
        for (const QString& r : linee) {
            const auto a = parse_riga(r, adesso);
            if (a.tipo == RigaAnalizzata::Tipo::Spot) win._code.metti_spot(a.spot);
            else if (a.tipo == RigaAnalizzata::Tipo::Annuncio) win._code.metti_annuncio(a.annuncio);
        }
        win._processa_coda();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(win.modello->rowCount());
    }
}
BENCHMARK(BM_DrenaggioNellaTabella)->Unit(benchmark::kMillisecond);

void BM_DisegnoBandmap(benchmark::State& st) {
    const qint64 adesso = 1'700'000'000;
    Bandmap bm;
    for (int i = 0; i < 1000; ++i) {
        const auto& r = band_ranges()[size_t(i % 14)];
        VoceBandmap v;
        v.dx = QStringLiteral("K%1AA").arg(i);
        v.banda = QString::fromLatin1(r.banda);
        v.freq_khz = r.da_khz + (r.a_khz - r.da_khz) * ((i * 37) % 100) / 100.0;
        v.ts = adesso - (i % 3000);
        v.status = i % 3 == 0 ? QStringLiteral("dxcc") : QStringLiteral("norm");
        bm[chiave_bandmap(v.dx, v.banda)] = v;
    }
    const QStringList bande = bandmap_bande({});
    QImage img(168 * 14 + 12, 720, QImage::Format_ARGB32_Premultiplied);
    std::vector<VoceDisegnata> voci;
    for (auto _ : st) {
        QPainter p(&img);
        disegna_bandmap(p, bm, bande, 720, adesso, &voci);
        benchmark::DoNotOptimize(voci.size());
    }
}
BENCHMARK(BM_DisegnoBandmap)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
