#pragma once
// Printable award maps as standalone SVG text: the US states for WAS and
// WAS250, the 40 CQ zones over the world's coastlines for WAZ, the 47
// Japanese prefectures for WAJA and the six continents as discs for WAC.
// Every region is filled with the colour of its best confirmation status.
// The geometry is held here as tables; nothing is read or written.

#include "awards/awards.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace zok::award_map {

// Status and QSO count of one entity. The status is one of the five texts of
// `status_text`; any other text is drawn with the none colour.
struct StatoMappa {
    QString stato = QStringLiteral("none");
    int qso = 0;
    bool operator==(const StatoMappa&) const = default;
};
// Entity id -> status; a missing id reads as ("none", 0).
using StatiMappa = QHash<QString, StatoMappa>;

// The award kinds that have a map: WAS, WAS250, WAZ, WAJA, WAC.
extern const QStringList GRIDS;
// Status -> fill colour.
extern const QMap<QString, QString> DEFAULT_COLORS;
// A status's label in the current language; any other text gives T of it.
QString STATUS_LABEL(const QString& stato);
// The credit line of the prefecture outlines (CC BY 4.0), in the current
// language; every WAJA map carries it.
QString CREDITO_WAJA();

// --- geometry ---
struct ViewBox { int x, y, w, h; };
extern const ViewBox US_VIEWBOX;                    // 0 0 959 593
extern const QMap<QString, QString> US_PATHS;       // 51 codes (50 states and DC) -> path data
extern const QMap<QString, QPointF> US_ANCHORS;     // code -> label point
using Anello = QList<QPointF>;                      // (longitude, latitude) points
extern const QMap<int, Anello> CQ_ZONES;            // zone 1..40 -> one ring
extern const QMap<int, QPointF> CQ_LABELS;          // zone -> label point
extern const QMap<QString, QList<Anello>> WAJA_ZONES;  // "01".."47" -> closed rings
extern const QMap<QString, QPointF> WAJA_LABELS;
extern const QMap<QString, QString> WAJA_NAMES;     // "01" Hokkaido ...
struct Continente { QString code; QString nome; double lon; double lat; };
extern const QList<Continente> WAC_CONT;           // NA SA EU AF AS OC

// --- the map ---
// The SVG text of one map (kind WAS, WAS250, WAZ, WAJA or WAC; empty text
// for any other kind). Empty title, subtitle and footer are left out.
QString render_svg(const QString& kind, const StatiMappa& statuses, const QString& title = {},
                   const QString& subtitle = {}, const std::optional<QMap<QString, QString>>& names = std::nullopt,
                   const std::optional<QMap<QString, QString>>& colors = std::nullopt, const QString& footer = {},
                   bool show_labels = true);

// The legend block at (x, y) with a palette (exposed for its layout rule).
QStringList _legend_svg(double x, double y, const QMap<QString, QString>& palette);

// --- statuses of a slice ---
using FnUnione = std::function<AwardCell(const QList<AwardCell>&)>;
using FnStato = std::function<AwardStatus(const AwardCell&, bool)>;
using FnNuova = std::function<AwardCell()>;
// The status and QSO count of every row of the model within a mode group and
// optionally one band (or satellite in the "sat" group); a band the view lacks
// counts every column.
StatiMappa statuses_from_model(const AwardModel& model, bool strict, const FnUnione& any_cell,
                               const FnStato& cell_status, const FnNuova& newcell,
                               const QString& group = QStringLiteral("mixed"),
                               const std::optional<QString>& band = std::nullopt);
// The same with the engine's own union, status and new-cell functions.
StatiMappa statuses_from_model(const AwardModel& model, bool strict, const QString& group = QStringLiteral("mixed"),
                               const std::optional<QString>& band = std::nullopt);

}  // namespace zok::award_map
