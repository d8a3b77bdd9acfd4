#include "gui/dialogs/sat_map.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>

namespace zok {

namespace {

// The map was laid out as a 7 x 5 inch figure at 100 dots per inch: a point
// is 100/72 pixels.
constexpr double PX_PER_PT = 100.0 / 72.0;
constexpr double MARGINE_SX = 34, MARGINE_DX = 10, MARGINE_SU = 10, MARGINE_GIU = 22;

QColor colore(const char* c) { return QColor(QString::fromLatin1(c)); }

QRectF area(QSize dim) {
    return QRectF(MARGINE_SX, MARGINE_SU, std::max(1.0, dim.width() - MARGINE_SX - MARGINE_DX),
                  std::max(1.0, dim.height() - MARGINE_SU - MARGINE_GIU));
}

QPolygonF stella(QPointF c, double raggio) {
    QPolygonF s;
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 ? raggio * 0.42 : raggio;
        const double a = -M_PI / 2 + i * M_PI / 5;
        s << QPointF(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
    }
    return s;
}

}  // namespace

SatMapWidget::SatMapWidget(const TabellaCoste* coste, QWidget* parent) : QWidget(parent), m_coste(coste) {
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QPointF SatMapWidget::in_pixel(QSize dim, double lon, double lat) {
    const QRectF a = area(dim);
    return {a.left() + (lon + 180.0) / 360.0 * a.width(), a.top() + (90.0 - lat) / 180.0 * a.height()};
}

void SatMapWidget::disegna_base(std::optional<QPointF> osservatore) {
    m_oss = osservatore;
    m_pezzi = PezziFootprint();
    m_sat.reset();
    m_nome.clear();
    m_base_sporca = true;
    ++m_disegni_base;
    update();
}

void SatMapWidget::aggiorna_mobili(const PezziFootprint& pezzi, QPointF sat, const QString& nome) {
    m_pezzi = pezzi;
    m_sat = sat;
    m_nome = nome;
    update();
}

void SatMapWidget::dipingi_base(QPainter& p, QSize dim, const TabellaCoste& coste) {
    const QRectF a = area(dim);
    p.fillRect(QRect(QPoint(0, 0), dim), colore(colori_cruscotto::BG));
    p.setRenderHint(QPainter::Antialiasing, true);

    // Coastlines, the lowest layer.
    QPen costa(colore(colori_cruscotto::COAST), 0.6 * PX_PER_PT);
    costa.setJoinStyle(Qt::RoundJoin);
    p.setPen(costa);
    p.setClipRect(a);
    QPolygonF linea;
    for (const PolilineaCosta& l : coste) {
        linea.resize(0);
        linea.reserve(static_cast<qsizetype>(l.size()));
        for (const PuntoCosta& pt : l)
            linea << QPointF(a.left() + (pt.lon + 180.0) / 360.0 * a.width(), a.top() + (90.0 - pt.lat) / 180.0 * a.height());
        p.drawPolyline(linea);
    }

    // Grid at the ticks.
    p.setPen(QPen(colore(colori_cruscotto::GRID), 0.4 * PX_PER_PT));
    for (int lon = -180; lon <= 180; lon += 60) {
        const double x = in_pixel(dim, lon, 0).x();
        p.drawLine(QPointF(x, a.top()), QPointF(x, a.bottom()));
    }
    for (int lat = -90; lat <= 90; lat += 30) {
        const double y = in_pixel(dim, 0, lat).y();
        p.drawLine(QPointF(a.left(), y), QPointF(a.right(), y));
    }
    p.setClipping(false);

    // Tick labels and marks.
    QFont f = p.font();
    f.setPointSizeF(7);
    p.setFont(f);
    p.setPen(colore(colori_cruscotto::MUT));
    for (int lon = -180; lon <= 180; lon += 60) {
        const double x = in_pixel(dim, lon, 0).x();
        p.drawLine(QPointF(x, a.bottom()), QPointF(x, a.bottom() + 3));
        p.drawText(QRectF(x - 20, a.bottom() + 4, 40, 14), Qt::AlignHCenter | Qt::AlignTop, QString::number(lon));
    }
    for (int lat = -90; lat <= 90; lat += 30) {
        const double y = in_pixel(dim, 0, lat).y();
        p.drawLine(QPointF(a.left() - 3, y), QPointF(a.left(), y));
        p.drawText(QRectF(0, y - 7, a.left() - 5, 14), Qt::AlignRight | Qt::AlignVCenter, QString::number(lat));
    }

    // The frame.
    p.setPen(QPen(colore(colori_cruscotto::GRID), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(a);
}

void SatMapWidget::dipingi_mobili(QPainter& p, QSize dim, std::optional<QPointF> osservatore, const PezziFootprint& pezzi,
                                  std::optional<QPointF> sat, const QString& nome) {
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF a = area(dim);
    p.save();
    p.setClipRect(a);
    // Footprint pieces, layer 4.
    p.setOpacity(0.5);
    p.setPen(QPen(colore(colori_cruscotto::FOOT), 1.4 * PX_PER_PT));
    p.setBrush(Qt::NoBrush);
    QPolygonF linea;
    for (qsizetype k = 0; k < pezzi.xs.size(); ++k) {
        linea.resize(0);
        for (qsizetype i = 0; i < pezzi.xs[k].size() && i < pezzi.ys[k].size(); ++i)
            linea << in_pixel(dim, pezzi.xs[k][i], pezzi.ys[k][i]);
        p.drawPolyline(linea);
    }
    p.setOpacity(1.0);
    // The observer, layer 6.
    if (osservatore) {
        p.setPen(Qt::NoPen);
        p.setBrush(colore(colori_cruscotto::OSS));
        p.drawPolygon(stella(in_pixel(dim, osservatore->x(), osservatore->y()), 15 * PX_PER_PT / 2));
    }
    // The satellite dot and its name, layer 7.
    if (sat) {
        const QPointF c = in_pixel(dim, sat->x(), sat->y());
        const double r = 11 * PX_PER_PT / 2;
        p.setPen(QPen(QColor(QString::fromLatin1(colori_cruscotto::SATCOL)).darker(130), 1.0));
        p.setBrush(colore(colori_cruscotto::SATCOL));
        p.drawEllipse(c, r, r);
        p.restore();  // the name may stand past the frame
        p.save();
        p.setFont(font_nome(p.font()));
        p.setPen(colore(colori_cruscotto::SATCOL));
        p.drawText(posizione_nome(dim, c, QFontMetricsF(p.font()), nome), nome);
    }
    p.restore();
}

QFont SatMapWidget::font_nome(QFont base) {
    base.setPointSizeF(9);
    base.setBold(true);
    return base;
}

QPointF SatMapWidget::posizione_nome(QSize dim, QPointF punto, const QFontMetricsF& fm, const QString& nome) {
    // 10 points right of the dot and 8 up; on the other side of the dot where
    // that side would run past the map (a satellite near 180°E, or near the pole).
    const QRectF a = area(dim);
    const double dx = 10 * PX_PER_PT, dy = 8 * PX_PER_PT, w = fm.horizontalAdvance(nome);
    double x = punto.x() + dx;
    if (x + w > a.right() && punto.x() - dx - w >= a.left()) x = punto.x() - dx - w;
    double y = punto.y() - dy;
    if (y - fm.ascent() < a.top()) y = punto.y() + dy + fm.ascent();
    return {x, y};
}

void SatMapWidget::paintEvent(QPaintEvent*) {
    const qreal dpr = devicePixelRatioF();
    const QSize dim = size();
    if (m_base_sporca || m_base.size() != dim * dpr) {
        m_base = QPixmap(dim * dpr);
        m_base.setDevicePixelRatio(dpr);
        QPainter pb(&m_base);
        dipingi_base(pb, dim, m_coste ? *m_coste : TabellaCoste());
        m_base_sporca = false;
    }
    QPainter p(this);
    p.drawPixmap(0, 0, m_base);
    dipingi_mobili(p, dim, m_oss, m_pezzi, m_sat, m_nome);
}

}  // namespace zok
