#pragma once
// The QSL card PDF: one 140 × 90 mm card per page (`1per`) or four cards on
// a landscape A4 sheet with cut lines (`4per`), one card per QSO.

#include "qsl/qsl_template.h"

#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <optional>

class QPainter;

namespace zok::qsl {

enum class LayoutCard { UnaPerPagina, QuattroPerFoglio };  // "1per", "4per"

inline constexpr double MM = 72.0 / 25.4;  // points per millimetre
inline constexpr double A4_W = 297.0, A4_H = 210.0;  // landscape, mm

// The top-left corner (mm from the sheet's top-left) of place 0..3 of a
// `4per` sheet: top left, top right, bottom left, bottom right.
QPointF origine_4per(int posto);
// The number of pages a layout needs for `n` cards.
int pagine_per(LayoutCard layout, int n);

// The colour an element prints in: its "#RRGGBB" colour, else black.
QColor colore_stampa(const QString& color);

// One card with its top-left corner at `origine` (points, on a painter whose
// unit is the point). `sfondo` is the loaded background, null for none.
void disegna_card_pdf(QPainter& p, QPointF origine, const QList<CardElement>& elementi, const QImage& sfondo,
                      const QsoRecord& qso, const QString& stazione);

// The whole document; an empty result with the reason in `errore` on failure.
// The background is read from `bg_image_path` when that file exists.
QByteArray genera_pdf_card(const QList<CardElement>& elementi, const std::optional<QString>& bg_image_path,
                           const QsoList& qsos, const QString& stazione, LayoutCard layout, QString* errore);

}  // namespace zok::qsl
