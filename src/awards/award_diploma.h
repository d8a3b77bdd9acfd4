#pragma once
// A sample diploma of an award as an image: cream parchment, gold frames, a
// faint rotated watermark, the program's name, the award's name and
// subtitle, the operator's call, a seal with the target and the date and
// signature lines. Drawn in a 900 x 620 design space times a scale; every
// design value v becomes the whole part of v x scale. Needs a
// QGuiApplication (fonts).

#include <QFont>
#include <QImage>
#include <QString>
#include <QStringList>

class QPainter;

namespace zok {

// Font candidates, tried in order: bare file names in the system font
// folder, then DejaVu's paths, then the default family.
extern const QStringList SERIF;
extern const QStringList SERIF_B;
extern const QStringList SERIF_I;

// The first loadable candidate at a pixel size.
QFont _font(const QStringList& cands, int size);
// Width and height of the text's box.
QSizeF _tw(const QFont& font, const QString& text);
// The largest size from `size` down by 2 (above 60 % of it) at which the text
// is at most `max_w` wide; else the next size down, untested.
QFont _fit_font(const QString& text, const QStringList& cands, int size, double max_w);
// Draws the text centred on cx with its top at y; with spacing, character by character.
void _center(QPainter& p, double cx, double y, const QString& text, const QFont& font, const QColor& fill,
             int spacing = 0);

// The diploma at a scale (0.3 thumbnail 270 x 186, 1.0 900 x 620, 1.6 1440 x 992).
QImage genera_sample_diploma(const QString& fullname, const QString& subtitle, const QString& target,
                             const QString& call, double scale = 1.0, const QString& watermark = QStringLiteral("SAMPLE"));

}  // namespace zok
