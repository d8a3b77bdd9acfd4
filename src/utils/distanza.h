#pragma once
// The distance and bearing calculator's read-outs and its compass: what a
// pair of locators gives, and the compass drawn with or without a bearing.

#include <QColor>
#include <QPointF>
#include <QPolygonF>
#include <QString>
#include <optional>

class QPainter;

namespace zok {

struct EsitoDistanza {
    enum Stato { Vuoti, UnoVuoto, NonValido, Ok };
    Stato stato = Vuoti;
    QString distanza;  // "1.234 km", or "—"
    QString bearing;   // "45.0°  (NE)", or "—"
    std::optional<double> gradi;  // the bearing to draw
};
// Both texts are trimmed and upper-cased first.
EsitoDistanza calcola_distanza(const QString& mio, const QString& altro);
// Whole kilometres with "." between thousands, then " km".
QString testo_km(double km);
QString testo_bearing(double gradi);

// Compass geometry on a 200 x 200 canvas: centre (100, 100), angles
// clockwise from north.
QPointF punto_bussola(double gradi, double raggio);
// The arrow head at the end of the bearing line, shaped (12, 14, 5): the
// tip, one wing, the neck, the other wing.
QPolygonF punta_freccia(double gradi);
// Draws the whole compass (background included) into a 200 x 200 area.
void disegna_bussola(QPainter& p, const QColor& sfondo, std::optional<double> gradi);

}  // namespace zok
