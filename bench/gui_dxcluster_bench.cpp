// The DX cluster window: 10,000 node lines through the reader's grammars and
// the 400 ms drain into the real table model (filters, marks, band-map
// entries and their pruning, the 500-row cap, the count label), with the
// table shown, with and without the band map open; a band map of 1,000 and
// 20,000 entries drawn whole, as its window shows it, and a small exposed
// part; the band-map window's own repaint at 20,000 entries.
#include "banco_gui.h"
#include "gui/dxcluster/bandmap_window.h"
#include "gui/dxcluster/dxcluster_window.h"
#include "log_realistico.h"
#include "net/dxcluster.h"
#include "../tests/support/bandmap_affollata.h"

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

// A contest hour of skimmer spots: every call of a prefix of its own, most
// never logged, on ten bands.
QStringList righe_prefissi_nuovi(int n) {
    static const int bande[] = {1830, 3530, 7030, 10120, 14030, 18080, 21030, 24900, 28030, 50100};
    QStringList out;
    for (int i = 0; i < n; ++i) {
        const QString prefisso = QString(QChar(u'A' + i % 26)) + QChar(u'A' + (i / 26) % 26);
        out << QStringLiteral("DX de SK%1ABC-#:  %2.0  %3%4XY   CW 12 dB  %5Z")
                   .arg(i % 10).arg(bande[i % 10] + i % 20).arg(prefisso).arg(i % 10).arg(1000 + i % 59);
    }
    return out;
}

void drena(DXClusterWindow& win, const QStringList& linee) {
    const QDateTime adesso = QDateTime::currentDateTimeUtc();
    for (const QString& r : linee) {
        const auto a = parse_riga(r, adesso);
        if (a.tipo == RigaAnalizzata::Tipo::Spot) win._code.metti_spot(a.spot);
        else if (a.tipo == RigaAnalizzata::Tipo::Annuncio) win._code.metti_annuncio(a.annuncio);
    }
    // The passes of a flood, one after the other (each is one stretch of the UI thread).
    do {
        win._processa_coda();
        QCoreApplication::processEvents();
    } while (win._code.spot_in_coda() > 0);
}

// range(0): with the band map open on 20,000 entries; range(1): a flood of
// 20,000 spots of new prefixes, with the pop-up and the sound for a possible
// new DXCC on (the program's default).
void BM_DrenaggioNellaTabella(benchmark::State& st) {
    bench::BancoGui b(false);
    b.w->qsos_caricati = bench::log_realistico(2000);
    DXClusterWindow win(b.w.get(), b.w.get());
    win._opz.evidenzia_nuovi = true;
    win._opz.notifica_dxcc = win._opz.suono_dxcc = st.range(1) != 0;
    win._carica_dxcc_log();
    win.resize(980, 620);
    win.show();
    if (st.range(0)) {
        win._bandmap = test::bandmap_affollata(20000, QDateTime::currentSecsSinceEpoch());
        win.apri_bandmap_finestra()->resize(1100, 720);
        QCoreApplication::processEvents();
    }
    const QStringList linee = st.range(1) ? righe_prefissi_nuovi(20000) : righe(10000);
    int spot = 0;
    for (const QString& r : linee) spot += parse_riga(r, QDateTime::currentDateTimeUtc()).tipo == RigaAnalizzata::Tipo::Spot;
    for (auto _ : st) {
        // Each pass is a new snapshot, so the new prefixes notify again.
        win._dxcc_gia_notificati.clear();
        drena(win, linee);
        benchmark::DoNotOptimize(win.modello->rowCount());
    }
    st.SetItemsProcessed(st.iterations() * spot);
    st.SetLabel(std::string(st.range(0) ? "band map open, 20,000 entries" : "band map closed") +
                (st.range(1) ? ", pop-up and sound" : ""));
}
BENCHMARK(BM_DrenaggioNellaTabella)->Args({0, 0})->Args({1, 0})->Args({1, 1})->Unit(benchmark::kMillisecond);

// range(0) entries; range(1): 0 the whole canvas, 1 what the window shows at
// its opening size (1100 x 720), 2 a small exposed part (a box's worth).
void BM_DisegnoBandmap(benchmark::State& st) {
    const qint64 adesso = 1'700'000'000;
    Bandmap bm = test::bandmap_affollata(int(st.range(0)), adesso);
    const QStringList bande = bandmap_bande({});
    QImage img(168 * 14 + 12, 720, QImage::Format_ARGB32_Premultiplied);
    const QRect zone[] = {QRect(), QRect(0, 0, 1100, 720), QRect(500, 300, 168, 40)};
    const QRect zona = zone[st.range(1)];
    for (auto _ : st) {
        QPainter p(&img);
        if (!zona.isNull()) p.setClipRect(zona);
        disegna_bandmap(p, bm, bande, 720, adesso, nullptr, zona);
    }
    static const char* nomi[] = {"whole canvas", "window view 1100x720", "exposed 168x40"};
    st.SetLabel(nomi[st.range(1)]);
}
BENCHMARK(BM_DisegnoBandmap)
    ->Args({1000, 0})
    ->Args({20000, 0})
    ->Args({20000, 1})
    ->Args({20000, 2})
    ->Unit(benchmark::kMillisecond);

// A QSO logged while the window shows 500 rows and 20,000 band-map entries:
// the index takes it and the spots of its prefix are marked again.
void BM_QsoRegistratoRimarca(benchmark::State& st) {
    bench::BancoGui b(false);
    b.w->qsos_caricati = bench::log_realistico(100000);
    DXClusterWindow win(b.w.get(), b.w.get());
    win._opz.evidenzia_nuovi = true;
    win._opz.notifica_dxcc = win._opz.suono_dxcc = false;
    while (win._indice.in_costruzione()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Spots of the stations of a real log, and QSOs with them.
    QStringList calls;
    for (const QsoPtr& q : bench::log_realistico(40000, 7)) calls << q->get(u"call");
    calls.removeDuplicates();
    win._bandmap = test::bandmap_affollata(20000, QDateTime::currentSecsSinceEpoch(), calls);
    drena(win, righe(2000));
    int i = 0;
    for (auto _ : st) {
        const QsoPtr q = nuovo_qso({{"call", calls[(i++ * 13) % calls.size()]}, {"band", "20m"}, {"mode", "CW"}});
        b.w->_area.aggiungi({q}, true);
    }
}
BENCHMARK(BM_QsoRegistratoRimarca)->Unit(benchmark::kMillisecond);

// The band-map window's repaint on 20,000 entries, as Qt paints it.
void BM_RidisegnoFinestraBandmap(benchmark::State& st) {
    bench::BancoGui b(false);
    DXClusterWindow win(b.w.get(), b.w.get());
    win._bandmap = test::bandmap_affollata(20000, QDateTime::currentSecsSinceEpoch());
    BandmapWindow* bm = win.apri_bandmap_finestra();
    bm->resize(1100, 720);
    bm->ridisegna();
    QCoreApplication::processEvents();
    for (auto _ : st) bm->_bmw_canvas->repaint();
}
BENCHMARK(BM_RidisegnoFinestraBandmap)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
