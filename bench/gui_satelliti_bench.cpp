// The satellite dashboard's map layers, its live tick and a 48 h pass table.
#include "gui/dialogs/sat_map.h"
#include "radio/cruscotto.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "principale_qt.h"

using namespace zok;

namespace {

const QString ISS_1 = QStringLiteral("1 25544U 98067A   25060.50000000  .00016717  00000-0  30171-3 0  9995");
const QString ISS_2 = QStringLiteral("2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.49815368432198");
const QDateTime ORA(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC);

MappaSatelliti iss() {
    MappaSatelliti m;
    m.inserisci(crea_satellite(QStringLiteral("ISS (ZARYA)"), ISS_1, ISS_2));
    return m;
}

// The fixed layer: 5,128 coastline points, grid, ticks and frame at 700x500.
void BM_StratoFisso(benchmark::State& st) {
    QImage img(700, 500, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : st) {
        QPainter p(&img);
        SatMapWidget::dipingi_base(p, img.size(), COSTE);
    }
}

// A live tick: sub-point, look angles, the 121-point circle, its split, the
// texts, and the moving items painted over the cached layer.
void BM_TickLive(benchmark::State& st) {
    QTemporaryDir dir;
    ModelloCruscotto m(dir.path());
    m.sats = iss();
    m.var_loc = QStringLiteral("JN61FW");
    m.aggiorna_menu();
    QImage base(700, 500, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&base);
        SatMapWidget::dipingi_base(p, base.size(), COSTE);
    }
    QImage img(base.size(), base.format());
    QDateTime t = ORA;
    for (auto _ : st) {
        const auto tick = m.tick(t);
        QPainter p(&img);
        p.drawImage(0, 0, base);
        if (tick)
            SatMapWidget::dipingi_mobili(p, img.size(), QPointF(12.5, 41.9), tick->pezzi, QPointF(tick->sp.lon, tick->sp.lat),
                                         tick->nome);
        t = t.addSecs(5);
    }
}

// One satellite over 48 h, from the installed load to the table rows.
void BM_Tabella48Ore(benchmark::State& st) {
    QTemporaryDir dir;
    ModelloCruscotto m(dir.path());
    m.sats = iss();
    m.var_loc = QStringLiteral("JN61FW");
    m.var_ore = QStringLiteral("48");
    m.var_elev = QStringLiteral("0");
    m.aggiorna_menu();
    for (auto _ : st) {
        m.calcola();
        benchmark::DoNotOptimize(m.righe());
    }
}

}  // namespace

BENCHMARK(BM_StratoFisso)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TickLive)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Tabella48Ore)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return bench::esegui_con_qt<QApplication>(argc, argv); }
