#pragma once
// The satellite dashboard's world map, painted by hand: coastlines, axes,
// grid and tick labels in a cached fixed layer, then the observer, the
// footprint pieces, the satellite dot and its name on top.

#include "radio/coastlines.h"
#include "radio/cruscotto.h"

#include <QFont>
#include <QPixmap>
#include <QPointF>
#include <QString>
#include <QWidget>
#include <optional>

class QFontMetricsF;

namespace zok {

class SatMapWidget : public QWidget {
    Q_OBJECT
public:
    // `coste` is not owned and must outlive the widget.
    explicit SatMapWidget(const TabellaCoste* coste = &COSTE, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {700, 500}; }
    QSize minimumSizeHint() const override { return {360, 260}; }

    // A new fixed layer: the observer (longitude, latitude) when known; the
    // footprint, dot and label are forgotten.
    void disegna_base(std::optional<QPointF> osservatore);
    // The moving items of a live tick; asks for a redraw.
    void aggiorna_mobili(const PezziFootprint& pezzi, QPointF sat, const QString& nome);

    int disegni_base() const { return m_disegni_base; }
    const PezziFootprint& pezzi() const { return m_pezzi; }
    std::optional<QPointF> satellite() const { return m_sat; }
    QString etichetta() const { return m_nome; }

    // The two layers, for the widget and for measurements.
    static void dipingi_base(QPainter& p, QSize dim, const TabellaCoste& coste);
    static void dipingi_mobili(QPainter& p, QSize dim, std::optional<QPointF> osservatore, const PezziFootprint& pezzi,
                               std::optional<QPointF> sat, const QString& nome);
    // Where (longitude, latitude) lands in a map of that size.
    static QPointF in_pixel(QSize dim, double lon, double lat);
    // The satellite name's font, and the baseline origin of the name beside
    // the dot at `punto`: right of it and above, or on the side where it fits.
    static QFont font_nome(QFont base);
    static QPointF posizione_nome(QSize dim, QPointF punto, const QFontMetricsF& fm, const QString& nome);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    const TabellaCoste* m_coste;
    QPixmap m_base;
    bool m_base_sporca = true;
    int m_disegni_base = 0;
    std::optional<QPointF> m_oss;
    PezziFootprint m_pezzi;
    std::optional<QPointF> m_sat;
    QString m_nome;
};

}  // namespace zok
