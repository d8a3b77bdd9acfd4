// The satellite map's name label: beside the dot, on the side where it fits.
#include "gui/dialogs/sat_map.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace zok;

namespace {

bool rosso(QColor c) { return c.red() > 200 && c.green() < 150 && c.blue() < 150; }

}  // namespace

TEST(SatMap, IlNomeStaDalLatoDoveEntra) {
    struct Caso {
        double lon, lat;
        bool a_destra, sopra;
    } casi[] = {
        {0, 20, true, true},       // the usual place: right of the dot, above it
        {179.5, 20, false, true},  // near 180°E the name goes left of the dot
        {170, -30, false, true},
        {-179.5, 20, true, true},  // near 180°W there is room on the right
        {40, 89, true, false},     // near the pole it goes below the dot
        {179.9, 89.5, false, false},
    };
    const QString nome = QStringLiteral("ISS (ZARYA)");
    const QSize dim(700, 500);
    const QPointF ango = SatMapWidget::in_pixel(dim, -180, 90), fine = SatMapWidget::in_pixel(dim, 180, -90);
    const QRectF mappa(ango, fine);
    for (const Caso& c : casi) {
        SCOPED_TRACE(testing::Message() << c.lon << " " << c.lat);
        QImage img(dim, QImage::Format_RGB32);
        img.fill(Qt::black);
        QPainter p(&img);
        SatMapWidget::dipingi_mobili(p, dim, std::nullopt, PezziFootprint(), QPointF(c.lon, c.lat), nome);
        const QFontMetricsF fm(SatMapWidget::font_nome(p.font()));
        p.end();
        const QPointF punto = SatMapWidget::in_pixel(dim, c.lon, c.lat);
        const QPointF base = SatMapWidget::posizione_nome(dim, punto, fm, nome);
        const QRectF scatola(base.x(), base.y() - fm.ascent(), fm.horizontalAdvance(nome), fm.height());
        EXPECT_TRUE(mappa.contains(scatola)) << scatola.x() << "," << scatola.y();
        EXPECT_EQ(scatola.left() > punto.x(), c.a_destra);
        EXPECT_EQ(scatola.bottom() < punto.y(), c.sopra);
        // What is painted agrees: no red pixel of the name outside the map.
        int fuori = 0, dentro = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                if (!rosso(img.pixelColor(x, y))) continue;
                if (mappa.adjusted(-1, -1, 1, 1).contains(QPointF(x, y))) ++dentro;
                else ++fuori;
            }
        EXPECT_EQ(fuori, 0);
        EXPECT_GT(dentro, 50);
    }
}
