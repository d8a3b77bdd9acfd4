#include "pdf/flusso.h"

#include "utils/settings.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>

namespace zok::pdf {

double TabellaPdf::larghezza() const {
    double t = 0;
    for (double l : larghezze) t += l;
    return t;
}

DocumentoPdf::DocumentoPdf(const QPageSize& formato, QPageLayout::Orientation orientamento, double margine_mm)
    : m_layout(formato, orientamento, QMarginsF(margine_mm, margine_mm, margine_mm, margine_mm),
               QPageLayout::Millimeter) {}

DocumentoPdf::~DocumentoPdf() = default;

double DocumentoPdf::larghezza_utile() const { return m_layout.paintRect(QPageLayout::Point).width(); }
double DocumentoPdf::altezza_utile() const { return m_layout.paintRect(QPageLayout::Point).height(); }

void DocumentoPdf::paragrafo(const QString& testo, const StileParagrafo& stile) {
    m_elementi.emplace_back(Paragrafo{testo, stile});
}
void DocumentoPdf::spazio(double punti) { m_elementi.emplace_back(Spazio{punti}); }
void DocumentoPdf::tabella(TabellaPdf tabella) { m_elementi.emplace_back(std::move(tabella)); }

namespace {

// Lays the elements out on the painter, in points; the device is `k` units a point.
class Impaginatore {
public:
    Impaginatore(QPdfWriter& w, QPainter& p, double larghezza, double altezza)
        : m_w(w), m_p(p), m_k(w.resolution() / 72.0), m_larghezza(larghezza), m_altezza(altezza) {}

    int pagine() const { return m_pagine; }

    void spazio(double pt) {
        if (m_y <= 0) return;  // a space at the top of a page is dropped
        m_y += pt;
    }

    void paragrafo(const QString& testo, const StileParagrafo& s) {
        if (m_y > 0) m_y += s.spazio_prima;
        const QFont f = font(s.testo);
        const QFontMetricsF fm(f, &m_w);
        const double riga = s.testo.punti * s.testo.interlinea;
        m_p.setFont(f);
        m_p.setPen(s.testo.colore);
        for (const QString& l : a_capo(testo, fm)) {
            if (m_y + riga > m_altezza && m_y > 0) nuova_pagina();
            const QRectF r(0, m_y, m_larghezza, riga);
            m_p.drawText(dev(r), int((s.allineamento & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter), l);
            m_y += riga;
        }
        m_y += s.spazio_dopo;
    }

    void tabella(const TabellaPdf& t) {
        const int n_int = std::min<int>(t.righe_intestazione, int(t.righe.size()));
        std::vector<double> alt(size_t(t.righe.size()));
        for (qsizetype r = 0; r < t.righe.size(); ++r) {
            double h = 0;
            for (const CellaPdf& c : t.righe[r]) h = std::max(h, c.stile.testo.punti * c.stile.testo.interlinea);
            alt[size_t(r)] = h + 2 * t.padding_verticale;
        }
        double alt_int = 0;
        for (int r = 0; r < n_int; ++r) alt_int += alt[size_t(r)];
        const double x0 = (t.allineamento & Qt::AlignHCenter)  ? (m_larghezza - t.larghezza()) / 2
                          : (t.allineamento & Qt::AlignRight) ? m_larghezza - t.larghezza()
                                                               : 0;
        std::vector<double> xs{x0};
        for (double l : t.larghezze) xs.push_back(xs.back() + l);

        // One page fragment: the header, then body rows while they fit.
        qsizetype r = n_int;
        bool primo = true;
        do {
            if (!primo || m_y + alt_int + (r < t.righe.size() ? alt[size_t(r)] : 0) > m_altezza) {
                if (m_y > 0) nuova_pagina();
            }
            primo = false;
            std::vector<double> ys{m_y};
            for (int h = 0; h < n_int; ++h) ys.push_back(riga(t, t.righe[h], xs, ys.back(), alt[size_t(h)]));
            while (r < t.righe.size() && (ys.back() + alt[size_t(r)] <= m_altezza || ys.size() == size_t(n_int) + 1)) {
                ys.push_back(riga(t, t.righe[r], xs, ys.back(), alt[size_t(r)]));
                ++r;
            }
            linee(t, xs, ys);
            m_y = ys.back();
        } while (r < t.righe.size());
    }

private:
    QRectF dev(const QRectF& r) const { return QRectF(r.x() * m_k, r.y() * m_k, r.width() * m_k, r.height() * m_k); }
    QPointF dev(double x, double y) const { return QPointF(x * m_k, y * m_k); }

    QFont font(const StileTesto& s) const {
        QFont f(s.font);
        // No ligatures, so that the text copied or searched in a viewer is the text written.
        f.setStyleHint(QFont::SansSerif, QFont::PreferNoShaping);
        f.setPointSizeF(s.punti);
        f.setBold(s.grassetto);
        return f;
    }

    void nuova_pagina() {
        m_w.newPage();
        ++m_pagine;
        m_y = 0;
    }

    // Lines of a paragraph: its own line breaks, then wrapping at blanks.
    QStringList a_capo(const QString& testo, const QFontMetricsF& fm) const {
        QStringList out;
        const double max = m_larghezza * m_k;
        for (const QString& riga : testo.split(u'\n')) {
            QString corrente;
            for (const QString& parola : riga.split(u' ')) {
                const QString prova = corrente.isEmpty() ? parola : corrente + u' ' + parola;
                if (!corrente.isEmpty() && fm.horizontalAdvance(prova) > max) {
                    out << corrente;
                    corrente = parola;
                } else {
                    corrente = prova;
                }
            }
            out << corrente;
        }
        return out;
    }

    double riga(const TabellaPdf& t, const QList<CellaPdf>& celle, const std::vector<double>& xs, double y, double h) {
        for (qsizetype c = 0; c < celle.size() && c + 1 < qsizetype(xs.size()); ++c) {
            const CellaPdf& cella = celle[c];
            const QRectF r(xs[size_t(c)], y, xs[size_t(c) + 1] - xs[size_t(c)], h);
            if (cella.stile.sfondo.isValid()) m_p.fillRect(dev(r), cella.stile.sfondo);
            if (cella.testo.isEmpty()) continue;
            m_p.setFont(font(cella.stile.testo));
            m_p.setPen(cella.stile.testo.colore);
            const QRectF dentro = r.adjusted(t.padding_orizzontale, 0, -t.padding_orizzontale, 0);
            m_p.save();
            m_p.setClipRect(dev(r));
            m_p.drawText(dev(dentro), int(cella.stile.allineamento) | Qt::TextSingleLine | Qt::TextDontClip, cella.testo);
            m_p.restore();
        }
        return y + h;
    }

    void linee(const TabellaPdf& t, const std::vector<double>& xs, const std::vector<double>& ys) {
        if (ys.size() < 2) return;
        if (t.griglia > 0) {
            m_p.setPen(QPen(t.colore_griglia, t.griglia * m_k));
            for (double y : ys) m_p.drawLine(dev(xs.front(), y), dev(xs.back(), y));
            for (double x : xs) m_p.drawLine(dev(x, ys.front()), dev(x, ys.back()));
        }
        for (const LineaVerticale& l : t.linee) {
            if (l.dopo_colonna < 0 || size_t(l.dopo_colonna) + 1 >= xs.size()) continue;
            const double x = xs[size_t(l.dopo_colonna) + 1];
            m_p.setPen(QPen(l.colore, l.spessore * m_k));
            m_p.drawLine(dev(x, ys.front()), dev(x, ys.back()));
        }
    }

    QPdfWriter& m_w;
    QPainter& m_p;
    double m_k;
    double m_larghezza, m_altezza;
    double m_y = 0;
    int m_pagine = 1;
};

}  // namespace

QByteArray DocumentoPdf::genera(QString* errore) const {
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    QByteArray out;
    {
        QPdfWriter w(&buf);
        w.setCreator(QStringLiteral("ADIF ZOK"));
        if (!w.setPageLayout(m_layout)) {
            if (errore) *errore = QStringLiteral("formato di pagina non valido");
            return {};
        }
        QPainter p;
        if (!p.begin(&w)) {
            if (errore) *errore = QStringLiteral("impossibile creare il PDF");
            return {};
        }
        Impaginatore imp(w, p, larghezza_utile(), altezza_utile());
        for (const Elemento& e : m_elementi) {
            if (const auto* par = std::get_if<Paragrafo>(&e))
                imp.paragrafo(par->testo, par->stile);
            else if (const auto* s = std::get_if<Spazio>(&e))
                imp.spazio(s->punti);
            else
                imp.tabella(std::get<TabellaPdf>(e));
        }
        if (!p.end()) {
            if (errore) *errore = QStringLiteral("impossibile completare il PDF");
            return {};
        }
        m_pagine = imp.pagine();
    }
    out = buf.data();
    if (out.isEmpty() && errore) *errore = QStringLiteral("PDF vuoto");
    return out;
}

bool DocumentoPdf::scrivi(const QString& path, QString* errore) const {
    const QByteArray dati = genera(errore);
    if (dati.isEmpty()) return false;
    return scrivi_file_atomico(path, dati, errore);
}

}  // namespace zok::pdf
