#include "awards/award_diploma.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace zok;

namespace {

QImage diploma(const QString& call, double scala = 1.0, const QString& filigrana = QStringLiteral("SAMPLE")) {
    return genera_sample_diploma("Worked All States", "Conferma i 50 stati USA", "50", call, scala, filigrana);
}

bool riga_uniforme(const QImage& img, int y, int x0, int x1, QRgb colore) {
    for (int x = x0; x < x1; ++x)
        if (img.pixel(x, y) != colore) return false;
    return true;
}

const QRgb CREMA = qRgb(246, 239, 221);

}  // namespace

TEST(AwardDiploma, SizesAtTheThreeScales) {
    struct Caso { double scala; int w, h; };
    for (const Caso c : {Caso{0.3, 270, 186}, Caso{1.0, 900, 620}, Caso{1.6, 1440, 992}}) {
        const QImage img = diploma("IK1ABC", c.scala);
        EXPECT_EQ(img.width(), c.w) << c.scala;
        EXPECT_EQ(img.height(), c.h) << c.scala;
        EXPECT_FALSE(img.hasAlphaChannel());
        EXPECT_EQ(img.pixel(2, 2), CREMA) << c.scala;
    }
}

TEST(AwardDiploma, FramesAndSealInGold) {
    const QImage img = diploma("IK1ABC");
    // Outer frame (216, 201, 160) at 10, gold frame at 30 (3 wide), dots at the inner corners.
    EXPECT_EQ(img.pixel(450, 11), qRgb(216, 201, 160));
    EXPECT_EQ(img.pixel(450, 31), qRgb(184, 150, 63));
    EXPECT_EQ(img.pixel(40, 40), qRgb(184, 150, 63));
    EXPECT_EQ(img.pixel(860, 580), qRgb(184, 150, 63));
    // The seal's outer ring, radius 34 around (450, 410).
    const QColor anello = img.pixelColor(450 + 34, 410);
    EXPECT_GT(anello.red(), anello.blue() + 60);
}

TEST(AwardDiploma, CallFormsAndWatermark) {
    EXPECT_EQ(diploma("ik1abc"), diploma("IK1ABC"));
    EXPECT_EQ(diploma(""), diploma(QStringLiteral("—")));
    EXPECT_NE(diploma(""), diploma("IK1ABC"));
    const QImage piano = diploma("IK1ABC", 1.0, "");
    const QImage con = diploma("IK1ABC");
    EXPECT_NE(piano, con);
    // Without a watermark the parchment between the frames and the text is plain.
    EXPECT_TRUE(riga_uniforme(piano, 200, 60, 140, CREMA));
    EXPECT_TRUE(riga_uniforme(piano, 520, 60, 840, CREMA));
    // The watermark is faint: no pixel of it is far from the cream.
    int diversi = 0;
    for (int y = 495; y < 560; ++y)
        for (int x = 60; x < 840; ++x) {
            const QColor c = con.pixelColor(x, y);
            if (c.rgb() != CREMA) {
                ++diversi;
                EXPECT_LT(std::abs(c.red() - 246) + std::abs(c.green() - 239) + std::abs(c.blue() - 221), 60);
            }
        }
    (void)diversi;
}

TEST(AwardDiploma, FitSequence) {
    const QString nome = QStringLiteral("Worked All Continents and a very long name");
    auto larghezza = [&](int s) { return _tw(_font(SERIF_B, s), nome).width(); };
    EXPECT_EQ(_fit_font(nome, SERIF_B, 46, 1e6).pixelSize(), 46);
    // Fits at 40 but not at 42.
    EXPECT_EQ(_fit_font(nome, SERIF_B, 46, (larghezza(40) + larghezza(42)) / 2).pixelSize(), 40);
    // Never fits: tried 46 .. 28, drawn at 26.
    EXPECT_EQ(_fit_font(nome, SERIF_B, 46, 1).pixelSize(), 26);
    // At 0.3 the start is 13: tried 13, 11, 9 (above 7), drawn at 7.
    EXPECT_EQ(_fit_font(nome, SERIF_B, 13, 1).pixelSize(), 7);
    EXPECT_TRUE(_fit_font(nome, SERIF_B, 46, 1).bold());
}

TEST(AwardDiploma, CenteringWithSpacing) {
    QImage a(400, 60, QImage::Format_RGB32), b(400, 60, QImage::Format_RGB32);
    a.fill(Qt::white);
    b.fill(Qt::white);
    const QFont f = _font(SERIF, 20);
    {
        QPainter p(&a);
        _center(p, 200, 10, "ADIF", f, Qt::black);
    }
    {
        QPainter p(&b);
        _center(p, 200, 10, "ADIF", f, Qt::black, 12);
    }
    auto estremi = [](const QImage& img) {
        int x0 = img.width(), x1 = -1;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qGray(img.pixel(x, y)) < 128) { x0 = std::min(x0, x); x1 = std::max(x1, x); }
        return std::pair{x0, x1};
    };
    const auto [a0, a1] = estremi(a);
    const auto [b0, b1] = estremi(b);
    // Spaced text is 3 x 12 wider and stays centred on 200.
    EXPECT_NEAR((b1 - b0) - (a1 - a0), 36, 3);
    EXPECT_NEAR((a0 + a1) / 2.0, 200, 3);
    EXPECT_NEAR((b0 + b1) / 2.0, 200, 3);
}
