#include "gui/dxcluster/bandmap_window.h"

#include "config.h"
#include "gui/dxcluster/dxcluster_modello.h"
#include "gui/dxcluster/dxcluster_window.h"
#include "platform/clock.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace zok {

using namespace dxcluster;

namespace {

QFont carattere(int pt, bool grassetto, bool mono) {
    QFont f = mono ? QFont(QStringLiteral("monospace")) : QApplication::font();
    if (mono) f.setStyleHint(QFont::Monospace);
    f.setPointSize(pt);
    f.setBold(grassetto);
    return f;
}

int distanza(const QRect& r, const QPoint& p) {
    const int dx = std::max({r.left() - p.x(), 0, p.x() - r.right()});
    const int dy = std::max({r.top() - p.y(), 0, p.y() - r.bottom()});
    return dx * dx + dy * dy;
}

}  // namespace

void disegna_bandmap(QPainter& p, Bandmap& bm, const QStringList& bande, int altezza, qint64 adesso_s,
                     std::vector<VoceDisegnata>* voci) {
    try {
        pota_bandmap(bm, adesso_s);
        if (voci) voci->clear();
        p.fillRect(QRect(0, 0, kColonnaBandmap * std::max<int>(int(bande.size()), 1) + 12, std::max(altezza, 320)),
                   Qt::black);
        if (bande.isEmpty()) {
            p.setPen(QColor("#6b7787"));
            p.setFont(carattere(10, false, false));
            p.drawText(QPoint(12, 20 + p.fontMetrics().ascent() / 2), T("dxc_bm_vuota"));
            return;
        }
        const GeometriaBandmap g = geometria_bandmap(altezza);
        // The entries of each band, by frequency.
        QHash<QString, std::vector<const VoceBandmap*>> per_banda;
        for (const auto& [k, v] : bm) per_banda[v.banda].push_back(&v);
        const QFont f_testa = carattere(11, true, false), f_scala = carattere(8, false, true),
                    f_voce = carattere(10, false, true);
        for (int i = 0; i < bande.size(); ++i) {
            const QString& b = bande[i];
            const auto r = intervallo_banda(b);
            if (!r) continue;
            const int x0 = bandmap_x0(i), cx = x0 + 80;
            // Header.
            const QRect testa(x0, 6, 160, 20);
            p.fillRect(testa, ModelloSpot::colori_banda().value(b, QColor("#4A5568")));
            p.setPen(QColor("#0A0F16"));
            p.setFont(f_testa);
            p.drawText(testa, Qt::AlignCenter, b);
            if (voci) voci->push_back({testa, {}});
            // Centre line and scale.
            p.setPen(QColor("#141b24"));
            p.drawLine(cx, g.top, cx, g.top + g.altezza_plot);
            if (voci) voci->push_back({QRect(cx, g.top, 1, g.altezza_plot), {}});
            p.setFont(f_scala);
            for (const auto& [y, mhz] : scala_banda(g, *r)) {
                p.setPen(QColor("#0f1a24"));
                p.drawLine(x0, y, x0 + 160, y);
                p.setPen(QColor("#7f8b99"));
                p.drawText(QPoint(x0 + 2, y - 6 + p.fontMetrics().ascent() / 2), mhz);
                if (voci) {
                    voci->push_back({QRect(x0, y, 160, 1), {}});
                    voci->push_back({QRect(x0 + 2, y - 12, p.fontMetrics().horizontalAdvance(mhz), 12), {}});
                }
            }
            // Spots, low frequencies at the bottom.
            auto lista = per_banda.value(b);
            std::stable_sort(lista.begin(), lista.end(),
                             [](const VoceBandmap* a, const VoceBandmap* c) { return a->freq_khz < c->freq_khz; });
            p.setFont(f_voce);
            for (const VoceBandmap* v : lista) {
                const DisegnoVoce d = disegno_voce(g, i, *v, adesso_s);
                p.setPen(Qt::black);
                p.setBrush(d.fondo);
                p.drawRect(d.box.adjusted(0, 0, -1, -1));
                p.setPen(d.colore_testo);
                p.drawText(QPoint(d.testo.x(), d.testo.y() + p.fontMetrics().ascent() / 2 - 1), d.etichetta);
                if (voci) {
                    const QString k = chiave_bandmap(v->dx, v->banda);
                    voci->push_back({d.box, k});
                    voci->push_back({QRect(d.testo.x(), d.box.top() + 2, p.fontMetrics().horizontalAdvance(d.etichetta), 16), k});
                }
            }
            p.setBrush(Qt::NoBrush);
        }
    } catch (...) {
    }
}

std::optional<VoceDisegnata> voce_piu_vicina(const std::vector<VoceDisegnata>& voci, const QPoint& punto) {
    std::optional<VoceDisegnata> best;
    int d_best = 0;
    for (const VoceDisegnata& v : voci) {
        const int d = distanza(v.area, punto);
        if (!best || d <= d_best) {
            best = v;
            d_best = d;
        }
    }
    return best;
}

// ---- canvas ----------------------------------------------------------------------

TelaBandmap::TelaBandmap(DXClusterWindow* cluster, QWidget* parent) : QWidget(parent), m_cluster(cluster) {
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    setCursor(Qt::CrossCursor);
}

void TelaBandmap::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (!m_cluster) return;
    disegna_bandmap(p, m_cluster->_bandmap, bandmap_bande(m_cluster->_bande_accese()), height(),
                    adesso_utc().toSecsSinceEpoch(), &_bmw_items);
}

void TelaBandmap::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) Q_EMIT clic(e->position().toPoint());
}

// ---- window ----------------------------------------------------------------------

BandmapWindow::BandmapWindow(DXClusterWindow* cluster) : QWidget(cluster, Qt::Window), m_cluster(cluster) {
    setWindowTitle(T("dxc_bm_titolo"));
    resize(1100, 720);
    setObjectName(QStringLiteral("dxc_bandmap"));
    setAttribute(Qt::WA_StyledBackground, true);
    setAttribute(Qt::WA_DeleteOnClose, true);
    setStyleSheet(QStringLiteral("QWidget#dxc_bandmap { background: #000000; }"
                                 "QScrollArea { background: #000000; border: none; }"
                                 "QScrollBar:horizontal { background: #0a0a0a; height: 12px; }"
                                 "QScrollBar::handle:horizontal { background: #2D3748; min-width: 20px; border-radius: 4px; }"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    area = new QScrollArea(this);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidgetResizable(false);
    area->viewport()->setStyleSheet(QStringLiteral("background: #000000;"));
    _bmw_canvas = new TelaBandmap(cluster, area);
    area->setWidget(_bmw_canvas);
    v->addWidget(area);
    connect(_bmw_canvas, &TelaBandmap::clic, this, [this](const QPoint& p) { _bm_click_su(p); });
    QPointer<BandmapWindow> me(this);
    after(this, 120, [me] {
        if (me) me->ridisegna();
    });
}

void BandmapWindow::ridisegna() {
    if (!m_cluster) return;
    try {
        const int n = int(bandmap_bande(m_cluster->_bande_accese()).size());
        const int h = std::max(area->viewport()->height(), 320);
        _bmw_canvas->resize(kColonnaBandmap * std::max(n, 1) + 12, h);
        _bmw_canvas->update();
    } catch (...) {
    }
}

void BandmapWindow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    ridisegna();
}

void BandmapWindow::_bm_click_su(const QPoint& punto) {
    if (!m_cluster) return;
    const auto v = voce_piu_vicina(_bmw_canvas->_bmw_items, punto);
    if (!v || v->chiave.isEmpty()) return;
    const auto it = m_cluster->_bandmap.find(v->chiave);
    if (it != m_cluster->_bandmap.end()) m_cluster->_bandmap_apri(it->second);
}

}  // namespace zok
