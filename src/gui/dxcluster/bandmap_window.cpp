#include "gui/dxcluster/bandmap_window.h"

#include "config.h"
#include "gui/dxcluster/dxcluster_modello.h"
#include "gui/dxcluster/dxcluster_window.h"
#include "platform/clock.h"
#include "utils/diagnostica.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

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

namespace {

// The entries of a band whose boxes reach the rows da_y..a_y, ascending by
// frequency, with the one after the last (it may cover the last).
std::vector<Bandmap::Mappa::const_iterator> voci_nelle_righe(const Bandmap& bm, const IntervalloBanda& r,
                                                             const GeometriaBandmap& g, int da_y, int a_y) {
    const Bandmap::Frequenze& f = bm.della_banda(QString::fromLatin1(r.banda));
    std::vector<Bandmap::Mappa::const_iterator> out;
    if (f.empty()) return out;
    // A box spans 10 rows either side of its line; low frequencies at the bottom.
    const double larghezza = r.a_khz - r.da_khz;
    const auto frazione = [&](int y) { return double(g.top + g.altezza_plot - y) / double(g.altezza_plot); };
    const double f_da = frazione(a_y + 11) - 1.0 / g.altezza_plot, f_a = frazione(da_y - 11) + 1.0 / g.altezza_plot;
    auto it = f_da <= 0 ? f.begin() : f.lower_bound(r.da_khz + f_da * larghezza);
    const auto fine = f_a >= 1 ? f.end() : f.upper_bound(r.da_khz + f_a * larghezza);
    for (; it != fine; ++it) out.push_back(it->second);
    if (fine != f.end()) out.push_back(fine->second);
    return out;
}

}  // namespace

void disegna_bandmap(QPainter& p, Bandmap& bm, const QStringList& bande, int altezza, qint64 adesso_s,
                     std::vector<VoceDisegnata>* voci, const QRect& zona_chiesta) {
    try {
        pota_bandmap(bm, adesso_s);
        if (voci) voci->clear();
        const QRect tela(0, 0, kColonnaBandmap * std::max<int>(int(bande.size()), 1) + 12, std::max(altezza, 320));
        const QRect zona = zona_chiesta.isNull() ? tela : zona_chiesta.intersected(tela);
        p.fillRect(zona, Qt::black);
        if (bande.isEmpty()) {
            p.setPen(QColor("#6b7787"));
            p.setFont(carattere(10, false, false));
            p.drawText(QPoint(12, 20 + p.fontMetrics().ascent() / 2), T("dxc_bm_vuota"));
            return;
        }
        const GeometriaBandmap g = geometria_bandmap(altezza);
        const QFont f_testa = carattere(11, true, false), f_scala = carattere(8, false, true),
                    f_voce = carattere(10, false, true);
        const QFontMetrics fm_voce(f_voce);
        for (int i = 0; i < bande.size(); ++i) {
            const int x0 = bandmap_x0(i), cx = x0 + 80;
            if (x0 + kColonnaBandmap <= zona.left() || x0 > zona.right()) continue;  // only the columns in view
            const QString& b = bande[i];
            const auto r = intervallo_banda(b);
            if (!r) continue;
            // Header.
            const QRect testa(x0, 6, 160, 20);
            if (testa.intersects(zona)) {
                p.fillRect(testa, ModelloSpot::colori_banda().value(b, QColor("#4A5568")));
                p.setPen(QColor("#0A0F16"));
                p.setFont(f_testa);
                p.drawText(testa, Qt::AlignCenter, b);
                if (voci) voci->push_back({testa, {}});
            }
            // Centre line and scale.
            p.setPen(QColor("#141b24"));
            p.drawLine(cx, g.top, cx, g.top + g.altezza_plot);
            if (voci) voci->push_back({QRect(cx, g.top, 1, g.altezza_plot), {}});
            p.setFont(f_scala);
            for (const auto& [y, mhz] : scala_banda(g, *r)) {
                if (y + 1 < zona.top() - 12 || y > zona.bottom() + 12) continue;
                p.setPen(QColor("#0f1a24"));
                p.drawLine(x0, y, x0 + 160, y);
                p.setPen(QColor("#7f8b99"));
                p.drawText(QPoint(x0 + 2, y - 6 + p.fontMetrics().ascent() / 2), mhz);
                if (voci) {
                    voci->push_back({QRect(x0, y, 160, 1), {}});
                    voci->push_back({QRect(x0 + 2, y - 12, p.fontMetrics().horizontalAdvance(mhz), 12), {}});
                }
            }
            // Spots, low frequencies at the bottom, each drawn over the one
            // below it. A box shows only the rows the next one up leaves it
            // (the ones above are further up still), so each row of a column
            // is painted once, by the entry that shows there; a text the next
            // box covers whole is not drawn.
            const std::vector<Bandmap::Mappa::const_iterator> lista =
                voci_nelle_righe(bm, *r, g, zona.top(), zona.bottom());
            std::vector<int> righe(lista.size());
            for (size_t k = 0; k < lista.size(); ++k) righe[k] = bandmap_y_voce(g, *r, lista[k]->second.freq_khz);
            p.setFont(f_voce);
            const int alto_testo = fm_voce.ascent() / 2 - 1;
            const int largo_carattere = fm_voce.maxWidth();
            for (size_t k = 0; k < lista.size(); ++k) {
                const VoceBandmap& v = lista[k]->second;
                const int y = righe[k];
                // The rows of this box no later box paints over.
                const int da = k + 1 < lista.size() ? std::max(y - 10, righe[k + 1] + 10) : y - 10;
                const int a = y + 9;
                const bool in_vista = a >= zona.top() && da <= zona.bottom() && da <= a;
                const QPoint base(x0 + 4, y + alto_testo);
                const bool coperto = k + 1 < lista.size() && righe[k + 1] + 9 >= base.y() + fm_voce.descent() &&
                                     righe[k + 1] - 10 <= base.y() - fm_voce.ascent();
                const QString freq = QString::number(qint64(std::nearbyint(v.freq_khz)));
                // Only a text that may run past the box is measured: it shows beside it, covered or not.
                const bool forse_lungo = (v.dx.size() + 1 + freq.size()) * largo_carattere > 154;
                const bool testo = (in_vista && !coperto) || forse_lungo || voci;
                QString etichetta;
                int largo = 0;
                if (testo) {
                    etichetta = v.dx + u' ' + freq;
                    if (forse_lungo || voci) largo = fm_voce.horizontalAdvance(etichetta);
                }
                if (voci) {
                    const QRect box(x0, y - 10, 160, 20);
                    voci->push_back({box, lista[k]->first});
                    voci->push_back({QRect(x0 + 4, box.top() + 2, largo, 16), lista[k]->first});
                }
                if (!in_vista && largo <= 154) continue;
                const auto [fondo, colore_testo] = colori_voce(v, adesso_s);
                if (in_vista) {
                    // The box as drawRect draws it: a black edge, the fill inside.
                    p.fillRect(QRect(x0, da, 160, a - da + 1), Qt::black);
                    const int fda = std::max(da, y - 9), fa = std::min(a, y + 8);
                    if (fda <= fa) p.fillRect(QRect(x0 + 1, fda, 158, fa - fda + 1), fondo);
                }
                if ((in_vista && !coperto) || largo > 154) {
                    p.setPen(colore_testo);
                    p.drawText(base, etichetta);
                }
            }
            p.setBrush(Qt::NoBrush);
        }
    } catch (...) {
        nota_eccezione(zok_live(), "band map drawing");
    }
}

std::vector<VoceDisegnata> voci_colonne(const Bandmap& bm, const QStringList& bande, int altezza, qint64 adesso_s,
                                        int da, int a) {
    std::vector<VoceDisegnata> out;
    const GeometriaBandmap g = geometria_bandmap(altezza);
    const QFontMetrics fm_scala(carattere(8, false, true)), fm_voce(carattere(10, false, true));
    for (int i = std::max(da, 0); i <= std::min<int>(a, int(bande.size()) - 1); ++i) {
        const auto r = intervallo_banda(bande[i]);
        if (!r) continue;
        const int x0 = bandmap_x0(i), cx = x0 + 80;
        out.push_back({QRect(x0, 6, 160, 20), {}});
        out.push_back({QRect(cx, g.top, 1, g.altezza_plot), {}});
        for (const auto& [y, mhz] : scala_banda(g, *r)) {
            out.push_back({QRect(x0, y, 160, 1), {}});
            out.push_back({QRect(x0 + 2, y - 12, fm_scala.horizontalAdvance(mhz), 12), {}});
        }
        for (const auto& [khz, voce] : bm.della_banda(bande[i])) {
            const QString& chiave = voce->first;
            const DisegnoVoce d = disegno_voce(g, i, voce->second, adesso_s);
            out.push_back({d.box, chiave});
            out.push_back({QRect(d.testo.x(), d.box.top() + 2, fm_voce.horizontalAdvance(d.etichetta), 16), chiave});
        }
    }
    return out;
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

void TelaBandmap::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    p.fillRect(e->rect(), Qt::black);
    if (!m_cluster) return;
    // Only the part exposed: a scroll or a small update draws what it shows.
    disegna_bandmap(p, m_cluster->_bandmap, bandmap_bande(m_cluster->_bande_accese()), height(),
                    adesso_utc().toSecsSinceEpoch(), nullptr, e->rect());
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
        nota_eccezione(zok_live(), "band map size");
    }
}

void BandmapWindow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    ridisegna();
}

void BandmapWindow::_bm_click_su(const QPoint& punto) {
    if (!m_cluster) return;
    // The nearest item among the column clicked and its neighbours, all their
    // entries included (what is drawn may be a part only).
    const QStringList bande = bandmap_bande(m_cluster->_bande_accese());
    const int i = (punto.x() - 6) / kColonnaBandmap;
    const auto v = voce_piu_vicina(voci_colonne(m_cluster->_bandmap, bande, _bmw_canvas->height(),
                                                adesso_utc().toSecsSinceEpoch(), i - 1, i + 1),
                                   punto);
    if (!v || v->chiave.isEmpty()) return;
    const auto it = m_cluster->_bandmap.find(v->chiave);
    if (it != m_cluster->_bandmap.end()) m_cluster->_bandmap_apri(it->second);
}

}  // namespace zok
