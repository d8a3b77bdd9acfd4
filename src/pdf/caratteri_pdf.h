#pragma once
// The fonts of our PDF pages. QPdfWriter cannot name the standard PDF fonts,
// so the four Helvetica faces are drawn with Nimbus Sans (Helvetica's
// metrics), embedded in the file, and measured with the same font; the
// characters Helvetica lacks (the check mark "✓") come from DejaVu Sans.
// Pages are drawn in points on a QPdfWriter at RISOLUZIONE_PDF dpi through a
// painter scaled to points (`inizia_pdf_in_punti`): at 72 dpi Qt would round
// font sizes to whole points. Text is laid out at the device's own
// resolution, whatever the painter's scale. Needs a QGuiApplication.

#include <QFont>
#include <QPointF>
#include <QString>

class QPainter;
class QPdfWriter;

namespace zok::pdf {

constexpr int RISOLUZIONE_PDF = 720;

// Sets the writer's resolution, begins the painter on it and scales the
// painter so that one unit is one point. False when the painter cannot begin.
bool inizia_pdf_in_punti(QPdfWriter& writer, QPainter& p);

enum class Faccia { Normale, Grassetto, Corsivo, GrassettoCorsivo };

// "Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique"
// (anything else reads as the plain face).
Faccia faccia_da_nome(const QString& nome_pdf);

// The family of a font file loaded into the application (once per file);
// empty when the file is missing or does not load.
QString famiglia_file_font(const QString& path);

// The Helvetica face at a size in points.
QFont font_helvetica(Faccia faccia, double punti);
inline QFont font_helvetica(const QString& nome_pdf, double punti) {
    return font_helvetica(faccia_da_nome(nome_pdf), punti);
}

// DejaVu Sans at a size in points, for the characters Helvetica lacks.
QFont font_simboli(double punti);

// Width in points of a text as `disegna_testo` draws it in that font.
double larghezza_testo(const QFont& font, const QString& testo);
// Height in points above and below the baseline of the box a PDF reader gives
// a line of text in that font (the font's ascent and descent).
double ascesa_testo(const QFont& font);
double discesa_testo(const QFont& font);

// Draws a text with the left end of its baseline at `base`; the characters
// the font lacks are drawn with the symbol font.
void disegna_testo(QPainter& p, QPointF base, const QString& testo, const QFont& font);
// The same with the right end of the baseline at `base`.
void disegna_testo_a_destra(QPainter& p, QPointF base, const QString& testo, const QFont& font);

}  // namespace zok::pdf
