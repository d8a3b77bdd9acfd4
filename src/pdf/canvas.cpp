#include "pdf/canvas.h"

#include "pdf/flusso.h"
#include "pdf/testo_ricco.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <cmath>
#include <stdexcept>

namespace zok::pdf {

CanvasPdf::CanvasPdf(QSizeF pagina) : m_pagina(pagina) {}
CanvasPdf::~CanvasPdf() = default;

void CanvasPdf::registra(Operazione op) { m_corrente.operazioni.push_back(std::move(op)); }

void CanvasPdf::fine_pagina() {
    if (prima_di_fine_pagina) prima_di_fine_pagina();
    const int n = m_corrente.numero;
    m_salvate.push_back(std::move(m_corrente));
    m_corrente = PaginaPdf{n + 1, {}};
    if (m_avanzamento) m_avanzamento->impaginate.fetch_add(1, std::memory_order_relaxed);
}

void CanvasPdf::salva() {
    for (const PaginaPdf& p : m_salvate) {
        _ripristina(p);
        _mostra_pagina();
    }
}

void CanvasPdf::_collega(QPdfWriter* writer, QPainter* painter, const std::atomic<bool>* stop) {
    m_writer = writer;
    m_painter = painter;
    m_stop = stop;
}

void CanvasPdf::_controlla_stop() const {
    if (m_stop && m_stop->load(std::memory_order_relaxed)) throw std::runtime_error("interrotto");
}

void CanvasPdf::_ripristina(const PaginaPdf& p) {
    _controlla_stop();
    if (m_emesse > 0) m_writer->newPage();
    m_corrente.numero = p.numero;
    for (const Operazione& op : p.operazioni) op(*m_painter);
}

void CanvasPdf::_mostra_pagina() {
    ++m_emesse;
    if (m_avanzamento) m_avanzamento->dipinte.store(m_emesse, std::memory_order_relaxed);
}

// ---------------------------------------------------------------------------

namespace {

const QColor ACCENTO(QStringLiteral("#2B6CB0"));

QColor con_opacita(const QString& hex, double a) {
    QColor c(hex);
    if (!c.isValid()) c = QColor(QStringLiteral("#1A365D"));
    c.setAlphaF(a);
    return c;
}
QColor con_opacita(QColor c, double a) {
    c.setAlphaF(a);
    return c;
}

}  // namespace

QString testo_footer(const QString& call, const QString& dettagli) {
    if (!call.isEmpty()) return QStringLiteral("Stazione: ") + call + (dettagli.isEmpty() ? QString() : QStringLiteral(" - ") + dettagli);
    if (!dettagli.isEmpty()) return dettagli;
    return QStringLiteral("Registro Log Radio");
}

std::optional<QPointF> proietta_globo(double lat, double lon, double cx, double cy, double r) {
    const double la = lat * M_PI / 180, lo = lon * M_PI / 180;
    if (std::cos(la) * std::cos(lo) < 0) return std::nullopt;
    return QPointF(cx + r * std::cos(la) * std::sin(lo), cy + r * std::sin(la));
}

std::vector<std::vector<QPointF>> polilinee_visibili(const std::vector<std::pair<double, double>>& campioni, double cx,
                                                     double cy, double r) {
    std::vector<std::vector<QPointF>> out;
    std::vector<QPointF> corrente;
    auto chiudi = [&]() {
        if (corrente.size() >= 2) out.push_back(corrente);
        corrente.clear();
    };
    for (const auto& [lat, lon] : campioni) {
        if (const auto p = proietta_globo(lat, lon, cx, cy, r)) corrente.push_back(*p);
        else chiudi();
    }
    chiudi();
    return out;
}

std::vector<QPointF> vertici_continente(const std::vector<std::pair<double, double>>& poligono, double cx, double cy,
                                        double r) {
    std::vector<QPointF> out;
    for (const auto& [lat, lon] : poligono) {
        const double la = lat * M_PI / 180, lo = lon * M_PI / 180;
        if (std::cos(la) * std::cos(lo) < -0.05) continue;
        out.emplace_back(cx + r * std::cos(la) * std::sin(lo), cy + r * std::sin(la));
    }
    return out;
}

const std::vector<std::pair<QString, std::vector<std::pair<double, double>>>>& continenti_globo() {
    static const std::vector<std::pair<QString, std::vector<std::pair<double, double>>>> C{
        {QStringLiteral("Europa"),
         {{35, -10}, {35, 30}, {60, 30}, {70, 25}, {71, 28}, {70, 20}, {65, 15}, {58, 5}, {51, 2}, {43, -9}, {36, -10}, {35, -10}}},
        {QStringLiteral("Nord America"),
         {{15, -85}, {20, -105}, {30, -115}, {49, -125}, {60, -140}, {70, -140}, {72, -95}, {72, -75}, {60, -65}, {47, -55}, {43, -65}, {25, -80}, {15, -85}}},
        {QStringLiteral("Sud America"),
         {{-5, -80}, {10, -75}, {12, -72}, {10, -62}, {5, -52}, {-5, -35}, {-20, -40}, {-35, -58}, {-55, -68}, {-55, -72}, {-40, -72}, {-20, -70}, {-5, -80}}},
        {QStringLiteral("Africa"),
         {{37, 10}, {37, 37}, {12, 42}, {0, 42}, {-10, 40}, {-35, 27}, {-35, 18}, {-20, 12}, {-5, 8}, {5, 2}, {5, -5}, {15, -17}, {30, -13}, {37, 10}}},
        {QStringLiteral("Asia"),
         {{70, 30}, {70, 100}, {55, 160}, {35, 140}, {22, 120}, {10, 105}, {1, 104}, {5, 95}, {20, 90}, {22, 70}, {10, 77}, {25, 57}, {35, 37}, {40, 37}, {42, 45}, {60, 60}, {70, 60}, {70, 30}}},
    };
    return C;
}

ElegantNumberedCanvas::ElegantNumberedCanvas(QSizeF pagina) : CanvasPdf(pagina) {}

void ElegantNumberedCanvas::fine_pagina() { CanvasPdf::fine_pagina(); }

void ElegantNumberedCanvas::salva() {
    const int n = int(pagine().size());
    for (const PaginaPdf& p : pagine()) {
        _ripristina(p);
        if (p.numero == 1) disegna_filigrana_mappamondo();
        else disegna_decorazioni_footer(n);
        _mostra_pagina();
    }
}

void ElegantNumberedCanvas::_disegna_polilinea(const std::vector<QPointF>& punti) {
    if (punti.size() < 2) return;
    const double h = dimensione_pagina().height();
    QPainterPath path(QPointF(punti[0].x(), h - punti[0].y()));
    for (size_t i = 1; i < punti.size(); ++i) path.lineTo(punti[i].x(), h - punti[i].y());
    painter().setBrush(Qt::NoBrush);
    painter().drawPath(path);
}

void ElegantNumberedCanvas::disegna_decorazioni_footer(int page_count) {
    QPainter& p = painter();
    const double w = dimensione_pagina().width(), h = dimensione_pagina().height();
    p.save();
    StileTesto st;
    st.punti = 9;
    const QFont f = font_di(st);
    p.setFont(f);
    p.setPen(QPen(QColor(0xD3, 0xD3, 0xD3), 0.5));
    p.drawLine(QPointF(25, h - 35), QPointF(w - 25, h - 35));
    p.setPen(QColor(QStringLiteral("#718096")));
    p.drawText(QPointF(25, h - 20), testo_footer(stazione_call, dettagli_op));
    const QString destra = QStringLiteral("Pagina %1 di %2").arg(numero_pagina()).arg(page_count);
    const double wd = QFontMetricsF(f, p.device()).horizontalAdvance(destra);
    p.drawText(QPointF(w - 25 - wd, h - 20), destra);
    p.restore();
}

void ElegantNumberedCanvas::disegna_filigrana_mappamondo() {
    QPainter& p = painter();
    const double w = dimensione_pagina().width(), h = dimensione_pagina().height();
    const double cx = w / 2, cy = h / 2, R = 190;
    // Page points from the bottom left to the painter's top-down ones.
    auto Q = [h](QPointF pt) { return QPointF(pt.x(), h - pt.y()); };
    const QPointF centro = Q(QPointF(cx, cy));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    auto tratto = [&](const QColor& c, double spessore) {
        p.setPen(QPen(c, spessore, Qt::SolidLine, Qt::FlatCap));
        p.setBrush(Qt::NoBrush);
    };
    auto raggio = [&](double ang, double r0, double r1) {
        const double a = ang * M_PI / 180;
        p.drawLine(Q(QPointF(cx + r0 * std::cos(a), cy + r0 * std::sin(a))),
                   Q(QPointF(cx + r1 * std::cos(a), cy + r1 * std::sin(a))));
    };
    // 1. range rings
    const double anelli[3][2] = {{18, 0.10}, {38, 0.07}, {58, 0.05}};
    for (const auto& a : anelli) {
        tratto(con_opacita(ACCENTO, a[1]), 0.7);
        p.drawEllipse(centro, R + a[0], R + a[0]);
    }
    // 2. graduation ticks
    for (int ang = 0; ang < 360; ang += 10) {
        const bool grande = ang % 30 == 0;
        tratto(con_opacita(ACCENTO, 0.18), grande ? 1.0 : 0.5);
        raggio(ang, R + 18 - (grande ? 8 : 4), R + 18);
    }
    // 3. cross-hair marks
    tratto(con_opacita(ACCENTO, 0.25), 1.0);
    for (int ang = 0; ang < 360; ang += 90) raggio(ang, R + 6, R + 20);
    // 4. the disc
    p.setPen(QPen(con_opacita(colore_primario, 0.22), 1.2));
    p.setBrush(con_opacita(QStringLiteral("#C8E6FA"), 0.25));
    p.drawEllipse(centro, R, R);
    // 5. graticule
    tratto(con_opacita(colore_primario, 0.13), 0.5);
    for (int lon = -180; lon <= 180; lon += 30) {
        std::vector<std::pair<double, double>> c;
        for (int lat = -90; lat <= 90; lat += 3) c.emplace_back(lat, lon);
        for (const auto& l : polilinee_visibili(c, cx, cy, R)) _disegna_polilinea(l);
    }
    for (int lat = -60; lat <= 60; lat += 30) {
        std::vector<std::pair<double, double>> c;
        for (int lon = -180; lon <= 180; lon += 3) c.emplace_back(lat, lon);
        for (const auto& l : polilinee_visibili(c, cx, cy, R)) _disegna_polilinea(l);
    }
    // 6. equator
    tratto(con_opacita(colore_primario, 0.26), 0.9);
    {
        std::vector<std::pair<double, double>> c;
        for (int lon = -180; lon <= 180; lon += 2) c.emplace_back(0, lon);
        for (const auto& l : polilinee_visibili(c, cx, cy, R)) _disegna_polilinea(l);
    }
    // 7. continents
    p.setPen(Qt::NoPen);
    p.setBrush(con_opacita(colore_primario, 0.18));
    for (const auto& [nome, poligono] : continenti_globo()) {
        const std::vector<QPointF> v = vertici_continente(poligono, cx, cy, R);
        if (v.size() < 3) continue;
        QPainterPath path(Q(v[0]));
        for (size_t i = 1; i < v.size(); ++i) path.lineTo(Q(v[i]));
        path.closeSubpath();
        p.drawPath(path);
    }
    // 8. DX arcs
    const std::pair<double, double> st[5] = {{45, 8}, {40, -74}, {-34, -58}, {-26, 28}, {51, 0}};
    auto punto = [&](int i) {
        const double la = st[i].first * M_PI / 180, lo = st[i].second * M_PI / 180;
        return QPointF(cx + R * std::cos(la) * std::sin(lo), cy + R * std::sin(la));
    };
    tratto(con_opacita(ACCENTO, 0.3), 0.8);
    const int archi[4][2] = {{0, 1}, {0, 3}, {0, 4}, {1, 2}};
    for (const auto& a : archi) {
        const QPointF P = punto(a[0]), Qp = punto(a[1]);
        const QPointF M = (P + Qp) / 2;
        QPointF u = M - QPointF(cx, cy);
        double len = std::hypot(u.x(), u.y());
        if (len < 1) len = 1;
        const QPointF ctrl = M + 40 * u / len;
        QPainterPath path(Q(P));
        path.cubicTo(Q(ctrl), Q(ctrl), Q(Qp));
        p.drawPath(path);
    }
    // 9. station marks
    for (int i = 0; i < 5; ++i) {
        const QPointF c = Q(punto(i));
        p.setPen(Qt::NoPen);
        p.setBrush(con_opacita(ACCENTO, 0.55));
        p.drawEllipse(c, 2.4, 2.4);
        tratto(con_opacita(ACCENTO, 0.3), 0.5);
        p.drawEllipse(c, 5.0, 5.0);
        tratto(con_opacita(ACCENTO, 0.16), 0.5);
        p.drawEllipse(c, 8.0, 8.0);
    }
    // 10. the rim
    tratto(con_opacita(colore_primario, 0.3), 1.8);
    p.drawEllipse(centro, R, R);
    p.restore();
}

}  // namespace zok::pdf
