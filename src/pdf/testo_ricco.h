#pragma once
// The small text markup of PDF paragraphs and cells (<b>, <font color=...>,
// <br/>, &amp; &lt; &gt;) and the wrapping of text into lines.

#include "pdf/flusso.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QString>
#include <memory>
#include <vector>

class QPaintDevice;

namespace zok::pdf {

// One run of text of one look.
struct PezzoTesto {
    QString testo;
    bool grassetto = false;
    QColor colore;
    bool a_capo = false;  // a line break (its text is empty)
};

// The runs of a markup text over a base style. Unknown tags are dropped; a
// "<" that opens no tag and an unknown entity are kept as text.
std::vector<PezzoTesto> analizza_markup(const QString& markup, const StileTesto& base);

// Escapes &, < and > so that a text shows as it stands inside markup.
QString esc_markup(const QString& testo);

// The font of a style (no ligatures, so the text found in a viewer is the text written).
QFont font_di(const StileTesto& s, bool grassetto);
inline QFont font_di(const StileTesto& s) { return font_di(s, s.grassetto); }

// Font metrics on the writer's device, one per font.
class MetricheFont {
public:
    explicit MetricheFont(QPaintDevice* dev) : m_dev(dev) {}
    const QFontMetricsF& di(const QFont& f);

private:
    QPaintDevice* m_dev;
    QHash<QString, std::shared_ptr<QFontMetricsF>> m_cache;
};

struct SegmentoTesto {
    QString testo;
    QFont font;
    QColor colore;
    double x = 0;  // from the line's left edge
};
struct RigaTesto {
    std::vector<SegmentoTesto> segmenti;
    double larghezza = 0;
};
struct BloccoTesto {
    std::vector<RigaTesto> righe;
    double interlinea = 0;  // line height
    double linea_base = 0;  // from a line's top to its baseline
};

// Wraps the runs at blanks into lines no wider than `larghezza` (a word
// longer than that stands alone on its line).
BloccoTesto impagina_markup(const QString& markup, const StileTesto& base, double larghezza, MetricheFont& m);
// The same for plain text, whose "\n" break lines.
BloccoTesto impagina_semplice(const QString& testo, const StileTesto& base, double larghezza, MetricheFont& m);

}  // namespace zok::pdf
