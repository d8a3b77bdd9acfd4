#include "pdf/caratteri_pdf.h"

#include "poppler.h"
#include "utils/scrittura_atomica.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zok;
using namespace zok::test;

namespace {

constexpr double MM = 72.0 / 25.4;

// One A4 page drawn by `disegno` at 72 dpi, written to `path`.
template <typename F>
bool pagina(const QString& path, F disegno) {
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    {
        QPdfWriter w(&buf);
        w.setPageSize(QPageSize(QPageSize::A4));
        w.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p;
        if (!pdf::inizia_pdf_in_punti(w, p)) return false;
        disegno(p);
        p.end();
    }
    QString err;
    return scrivi_file_atomico(path, buf.data(), &err);
}

const ParolaPdf* trova(const QList<ParolaPdf>& ws, const QString& t) {
    for (const auto& w : ws)
        if (w.testo == t) return &w;
    return nullptr;
}

}  // namespace

TEST(CaratteriPdf, NomiDelleFacce) {
    EXPECT_EQ(pdf::faccia_da_nome("Helvetica"), pdf::Faccia::Normale);
    EXPECT_EQ(pdf::faccia_da_nome("Helvetica-Bold"), pdf::Faccia::Grassetto);
    EXPECT_EQ(pdf::faccia_da_nome("Helvetica-Oblique"), pdf::Faccia::Corsivo);
    EXPECT_EQ(pdf::faccia_da_nome("Helvetica-BoldOblique"), pdf::Faccia::GrassettoCorsivo);
    EXPECT_EQ(pdf::faccia_da_nome("Times"), pdf::Faccia::Normale);
    EXPECT_TRUE(pdf::famiglia_file_font("/nonexistent/font.otf").isEmpty());
}

// The faces are embedded, the check mark reads back, and a word lands where
// it was drawn, as wide as it was measured.
TEST(CaratteriPdf, FontIncorporatiEMisureFedeli) {
    ZOK_RICHIEDI_POPPLER();
    QTemporaryDir dir;
    const QString path = dir.filePath("f.pdf");
    const QFont b = pdf::font_helvetica(pdf::Faccia::Grassetto, 10);
    const QFont n = pdf::font_helvetica("Helvetica", 5.5);  // not a whole size
    const QFont o = pdf::font_helvetica(pdf::Faccia::GrassettoCorsivo, 6);
    const double w_call = pdf::larghezza_testo(b, "IK1ABC/P");
    ASSERT_TRUE(pagina(path, [&](QPainter& p) {
        pdf::disegna_testo(p, QPointF(25.4 * MM, 50 * MM), "IK1ABC/P", b);
        pdf::disegna_testo(p, QPointF(25.4 * MM, 80 * MM), "eQSL✓", n);
        pdf::disegna_testo(p, QPointF(25.4 * MM, 100 * MM), "LoTW-", n);
        pdf::disegna_testo_a_destra(p, QPointF(150 * MM, 120 * MM), "VIA", o);
    }));
    const QString fonts = font_pdf(path);
    EXPECT_TRUE(fonts.contains(QRegularExpression("NimbusSans-Bold\\s.*\\byes\\b"))) << fonts.toStdString();
    EXPECT_TRUE(fonts.contains("NimbusSans-Regular")) << fonts.toStdString();
    EXPECT_TRUE(fonts.contains("NimbusSans-BoldItalic")) << fonts.toStdString();

    const auto ws = parole_pdf(path, 1);
    const ParolaPdf* call = trova(ws, "IK1ABC/P");
    ASSERT_TRUE(call);
    EXPECT_NEAR(call->x0, 72.0, 0.05);
    EXPECT_NEAR(call->x1 - call->x0, w_call, 0.05);
    const ParolaPdf* eqsl = trova(ws, "eQSL✓");
    ASSERT_TRUE(eqsl) << testo_pdf(path, 1).toStdString();
    EXPECT_NEAR(eqsl->x0, 72.0, 0.05);
    EXPECT_NEAR(eqsl->x1 - eqsl->x0, pdf::larghezza_testo(n, "eQSL✓"), 0.05);
    ASSERT_TRUE(trova(ws, "LoTW-"));
    const ParolaPdf* via = trova(ws, "VIA");
    ASSERT_TRUE(via);
    EXPECT_NEAR(via->x1, 150 * MM, 0.05);
    EXPECT_GT(pdf::larghezza_testo(n, "eQSL✓"), pdf::larghezza_testo(n, "eQSL"));
    // Helvetica's widths (AFM units of 1/1000 em), sizes as asked.
    EXPECT_NEAR(pdf::larghezza_testo(pdf::font_helvetica("Helvetica-Bold", 5.5), "0000000000"), 5.5 * 5.56, 0.02);
    EXPECT_NEAR(pdf::larghezza_testo(b, "W"), 9.44, 0.01);
    const ParolaPdf* lotw = trova(ws, "LoTW-");
    ASSERT_TRUE(lotw);
    EXPECT_NEAR(lotw->x1 - lotw->x0, pdf::larghezza_testo(n, "LoTW-"), 0.05);
    EXPECT_NEAR(lotw->x1 - lotw->x0, 5.5 * (0.556 + 0.556 + 0.611 + 0.944 + 0.333), 0.05);
}
