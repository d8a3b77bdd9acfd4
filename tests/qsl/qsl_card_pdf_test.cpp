// The QSL card PDF read back with poppler: pages and sizes, where each card
// and each text lands (word boxes in points from the page's top left), the
// cut lines and colours from rendered pixels.
#include "qsl/qsl_card_pdf.h"

#include "support/poppler.h"
#include "support/temp_dir.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace zok;
using namespace zok::qsl;

namespace {

constexpr double PT = 72.0 / 25.4;

QsoList qso_numerati(int n) {
    QsoList l;
    for (int i = 0; i < n; ++i)
        l << std::make_shared<QsoRecord>(QsoRecord{{"call", QStringLiteral("k%1aa").arg(i + 1)},
                                                   {"band", "20m"},
                                                   {"qso_date", "20240315"}});
    return l;
}

CardElement elemento(const QString& campo, double x, double y, const QString& align = "left", int size = 12) {
    CardElement e = nuovo_elemento(campo, 0);
    e.x_mm = x;
    e.y_mm = y;
    e.align = align;
    e.font_size = size;
    e.bold = false;
    return e;
}

QString scrivi(test::CartellaTemp& tmp, const QByteArray& pdf, const QString& nome = "cards.pdf") {
    const QString p = tmp.path(nome);
    QFile f(p);
    f.open(QIODevice::WriteOnly);
    f.write(pdf);
    return p;
}

const test::ParolaPdf* parola(const QList<test::ParolaPdf>& parole, const QString& testo) {
    for (const auto& w : parole)
        if (w.testo == testo) return &w;
    return nullptr;
}
// The answer points into the list: a list that is about to go cannot be searched.
const test::ParolaPdf* parola(QList<test::ParolaPdf>&& parole, const QString& testo) = delete;

// Page p rendered at 144 dpi (2 pixels per point).
QImage pagina_png(const QString& pdf, int p, test::CartellaTemp& tmp) {
    const QString base = tmp.path(QStringLiteral("pag%1").arg(p));
    test::esegui_poppler("/usr/bin/pdftoppm", {"-r", "144", "-png", "-singlefile", "-f", QString::number(p), "-l",
                                               QString::number(p), pdf, base});
    return QImage(base + ".png");
}

bool grigio(QColor c) { return c.red() < 235 && std::abs(c.red() - c.blue()) < 12 && std::abs(c.red() - c.green()) < 12; }

// Dashes along a line of pixels: the number of grey runs and the lengths of each.
QList<int> tratti(const QImage& img, bool verticale, int fisso, int da, int a) {
    QList<int> runs;
    int corrente = 0;
    for (int i = da; i < a; ++i) {
        const QColor c = verticale ? img.pixelColor(fisso, i) : img.pixelColor(i, fisso);
        if (grigio(c)) ++corrente;
        else if (corrente) runs << corrente, corrente = 0;
    }
    if (corrente) runs << corrente;
    return runs;
}

}  // namespace

TEST(QslCardPdf, OriginiDelFoglio2x2) {
    EXPECT_EQ(origine_4per(0), QPointF(8.5, 15));
    EXPECT_EQ(origine_4per(1), QPointF(148.5, 15));
    EXPECT_EQ(origine_4per(2), QPointF(8.5, 105));
    EXPECT_EQ(origine_4per(3), QPointF(148.5, 105));
    EXPECT_EQ(pagine_per(LayoutCard::QuattroPerFoglio, 5), 2);
    EXPECT_EQ(pagine_per(LayoutCard::QuattroPerFoglio, 4), 1);
    EXPECT_EQ(pagine_per(LayoutCard::UnaPerPagina, 5), 5);
    EXPECT_EQ(colore_stampa("#1a2B3c"), QColor("#1A2B3C"));
    EXPECT_EQ(colore_stampa("rosso"), QColor(Qt::black));
    EXPECT_EQ(colore_stampa("#12345"), QColor(Qt::black));
}

TEST(QslCardPdf, CinqueQsoQuattroPerFoglio) {
    ZOK_RICHIEDI_POPPLER();
    test::CartellaTemp tmp;
    QString err;
    const QByteArray pdf = genera_pdf_card({elemento("call", 10, 10)}, std::nullopt, qso_numerati(5), "IZ1ZZZ",
                                           LayoutCard::QuattroPerFoglio, &err);
    ASSERT_FALSE(pdf.isEmpty()) << err.toStdString();
    const QString path = scrivi(tmp, pdf);
    EXPECT_EQ(test::pagine_pdf(path), 2);
    const QSizeF a4 = test::pagina_pdf(path);
    // Landscape A4 (the writer rounds it to whole points).
    EXPECT_NEAR(a4.width(), 841.89, 0.5);
    EXPECT_NEAR(a4.height(), 595.28, 0.5);
    // QSO i on page i/4 + 1 at place i % 4; the call's baseline starts 10 mm
    // right of and 10 mm below the card's top-left corner.
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const QList<test::ParolaPdf> parole = test::parole_pdf(path, i / 4 + 1);
        const auto* w = parola(parole, QStringLiteral("K%1AA").arg(i + 1));
        ASSERT_NE(w, nullptr);
        const QPointF o = origine_4per(i % 4);
        EXPECT_NEAR(w->x0, (o.x() + 10) * PT, 0.3);
        const double base = (o.y() + 10) * PT;
        EXPECT_GT(base, w->y0 + 6);  // the text stands on its baseline
        EXPECT_LT(base, w->y1);
        EXPECT_LT(w->y1 - base, 4);
    }
    EXPECT_EQ(test::parole_pdf(path, 2).size(), 1);
}

TEST(QslCardPdf, LineeDiTaglioDopoOgniFoglio) {
    ZOK_RICHIEDI_POPPLER();
    test::CartellaTemp tmp;
    QString err;
    const QString path = scrivi(tmp, genera_pdf_card({elemento("call", 10, 10)}, std::nullopt, qso_numerati(5),
                                                     "IZ1ZZZ", LayoutCard::QuattroPerFoglio, &err));
    for (int p = 1; p <= 2; ++p) {
        SCOPED_TRACE(p);
        const QImage img = pagina_png(path, p, tmp);
        ASSERT_EQ(img.width(), 1684);
        ASSERT_NEAR(img.height(), 1190, 1);
        // The vertical line at 148.5 mm (421 pt) in the top margin, alone there:
        // dashes of 4 pt (8 px) every 8 pt.
        const int xv = int(148.5 * PT * 2);
        const QList<int> v = tratti(img, true, xv, 0, int(15 * PT * 2) - 4);
        ASSERT_GE(v.size(), 4);
        for (qsizetype k = 1; k + 1 < v.size(); ++k) EXPECT_NEAR(v[k], 8, 1.5);
        // The horizontal one at 105 mm from the bottom, in the left margin.
        const int yh = int((210 - 105) * PT * 2);
        const QList<int> h = tratti(img, false, yh, 0, int(8.5 * PT * 2) - 4);
        ASSERT_GE(h.size(), 2);
        // Away from the lines the margin is white.
        EXPECT_EQ(img.pixelColor(xv + 12, 20), QColor(Qt::white));
        // Both lines run to the page's far edges.
        EXPECT_FALSE(tratti(img, true, xv, img.height() - 40, img.height()).isEmpty());
        EXPECT_FALSE(tratti(img, false, yh, 1684 - 40, 1684).isEmpty());
    }
}

TEST(QslCardPdf, UnaCardPerPaginaSenzaLineeDiTaglio) {
    ZOK_RICHIEDI_POPPLER();
    test::CartellaTemp tmp;
    QString err;
    const QString path = scrivi(tmp, genera_pdf_card({elemento("call", 70, 45, "center", 20)}, std::nullopt,
                                                     qso_numerati(3), "IZ1ZZZ", LayoutCard::UnaPerPagina, &err));
    EXPECT_EQ(test::pagine_pdf(path), 3);
    const QSizeF s = test::pagina_pdf(path);
    EXPECT_NEAR(s.width(), 140 * PT, 0.2);
    EXPECT_NEAR(s.height(), 90 * PT, 0.2);
    const QList<test::ParolaPdf> parole = test::parole_pdf(path, 3);
    const auto* w = parola(parole, "K3AA");
    ASSERT_NE(w, nullptr);
    EXPECT_NEAR((w->x0 + w->x1) / 2, 70 * PT, 0.5);  // centred on the anchor
    // The card's outline in blue along the page edge.
    const QImage img = pagina_png(path, 1, tmp);
    const QColor bordo = img.pixelColor(200, 0);
    EXPECT_GT(bordo.blue(), bordo.red() + 40) << bordo.name().toStdString();
}

TEST(QslCardPdf, AllineamentiTestiVuotiEColori) {
    ZOK_RICHIEDI_POPPLER();
    test::CartellaTemp tmp;
    CardElement fisso = elemento("__static__", 130, 80, "right", 14);
    fisso.testo_statico = "Tnx QSO";
    CardElement nome = elemento("name", 10, 50);  // the QSO has no name
    CardElement rosso = elemento("band", 10, 30, "left", 40);
    rosso.color = "#FF0000";
    rosso.bold = true;
    CardElement nero = elemento("my_call", 80, 30, "left", 40);
    nero.color = "rosso";  // not a colour: black
    nero.font_size.reset();  // no size: 10 points
    CardElement piccolo = elemento("qso_date", 10, 70, "left", 2);  // at least 6 points
    QString err;
    const QString path = scrivi(tmp, genera_pdf_card({fisso, nome, rosso, nero, piccolo}, std::nullopt,
                                                     qso_numerati(1), "IZ1ZZZ/P", LayoutCard::UnaPerPagina, &err));
    const QList<test::ParolaPdf> parole = test::parole_pdf(path, 1);
    const auto* qso = parola(parole, "QSO");
    ASSERT_NE(qso, nullptr);
    EXPECT_NEAR(qso->x1, 130 * PT, 0.5);  // ends at the anchor
    EXPECT_NE(parola(parole, "IZ1ZZZ/P"), nullptr);
    const auto* data = parola(parole, "15/03/2024");
    ASSERT_NE(data, nullptr);
    EXPECT_NEAR(data->y1 - data->y0, 6, 2.5);
    const auto* mio = parola(parole, "IZ1ZZZ/P");
    EXPECT_NEAR(mio->y1 - mio->y0, 10, 3);
    QStringList testi;
    for (const auto& w : parole) testi << w.testo;
    EXPECT_EQ(testi.size(), 5) << testi.join(' ').toStdString();  // no word for the missing name
    const QImage img = pagina_png(path, 1, tmp);
    const auto* banda = parola(parole, "20M");
    ASSERT_NE(banda, nullptr);
    int rossi = 0, neri = 0;
    for (int y = int(banda->y0 * 2); y < int(banda->y1 * 2); ++y)
        for (int x = int(banda->x0 * 2); x < int(banda->x1 * 2); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 60) ++rossi;
        }
    for (int y = int(mio->y0 * 2); y < int(mio->y1 * 2); ++y)
        for (int x = int(mio->x0 * 2); x < int(mio->x1 * 2); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.red() < 60 && c.green() < 60 && c.blue() < 60) ++neri;
        }
    EXPECT_GT(rossi, 50);
    EXPECT_GT(neri, 20);
}

TEST(QslCardPdf, SfondoStiratoEFileMancante) {
    ZOK_RICHIEDI_POPPLER();
    test::CartellaTemp tmp;
    QImage img(70, 45, QImage::Format_RGB32);
    img.fill(QColor(0, 160, 0));
    const QString sfondo = tmp.path("sfondo.png");
    ASSERT_TRUE(img.save(sfondo));
    QString err;
    QString path = scrivi(tmp, genera_pdf_card({elemento("call", 10, 10)}, sfondo, qso_numerati(1), "IZ1ZZZ",
                                               LayoutCard::QuattroPerFoglio, &err));
    QImage png = pagina_png(path, 1, tmp);
    // Inside the top-left card (8.5..148.5 × 15..105 mm) green; outside white.
    EXPECT_EQ(png.pixelColor(int(100 * PT * 2), int(80 * PT * 2)), QColor(0, 160, 0));
    EXPECT_EQ(png.pixelColor(int(200 * PT * 2), int(80 * PT * 2)), QColor(Qt::white));
    // A background file that is gone: white cards, no failure.
    path = scrivi(tmp, genera_pdf_card({elemento("call", 10, 10)}, tmp.path("manca.png"), qso_numerati(1), "IZ1ZZZ",
                                       LayoutCard::QuattroPerFoglio, &err), "b.pdf");
    png = pagina_png(path, 1, tmp);
    EXPECT_EQ(png.pixelColor(int(100 * PT * 2), int(80 * PT * 2)), QColor(Qt::white));
}
