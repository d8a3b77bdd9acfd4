#include "pdf/flusso.h"

#include "pdf/canvas.h"
#include "pdf/testo_ricco.h"
#include "utils/settings.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <cmath>
#include <stdexcept>

namespace zok::pdf {

StileTesto stile_testo(const QString& font, double punti, double leading, QColor colore) {
    StileTesto s;
    s.font = font.endsWith(QLatin1String("-Bold")) ? font.chopped(5) : font;
    s.grassetto = font.endsWith(QLatin1String("-Bold"));
    s.punti = punti;
    s.interlinea = punti > 0 ? leading / punti : 1.2;
    s.colore = colore;
    return s;
}

double TabellaPdf::larghezza() const {
    double t = 0;
    for (double l : larghezze) t += l;
    return t;
}

namespace {

// A range of a table style: negative indices count from the end.
template <class F>
void su_intervallo(TabellaPdf& t, int c0, int r0, int c1, int r1, F f) {
    const int nr = int(t.righe.size());
    auto norm = [](int i, int n) { return i < 0 ? n + i : i; };
    r0 = std::max(0, norm(r0, nr));
    r1 = std::min(nr - 1, norm(r1, nr));
    for (int r = r0; r <= r1; ++r) {
        QList<CellaPdf>& riga = t.righe[r];
        const int nc = int(riga.size());
        const int a = std::max(0, norm(c0, nc)), b = std::min(nc - 1, norm(c1, nc));
        for (int c = a; c <= b; ++c) f(riga[c]);
    }
}

}  // namespace

void TabellaPdf::sfondo(int c0, int r0, int c1, int r1, const QColor& colore) {
    su_intervallo(*this, c0, r0, c1, r1, [&](CellaPdf& c) { c.stile.sfondo = colore; });
}
void TabellaPdf::colore_testo(int c0, int r0, int c1, int r1, const QColor& colore) {
    su_intervallo(*this, c0, r0, c1, r1, [&](CellaPdf& c) { c.stile.testo.colore = colore; });
}
void TabellaPdf::font(int c0, int r0, int c1, int r1, const QString& nome, double punti, double leading, bool grassetto) {
    su_intervallo(*this, c0, r0, c1, r1, [&](CellaPdf& c) {
        const QColor col = c.stile.testo.colore;
        c.stile.testo = stile_testo(nome, punti, leading, col);
        c.stile.testo.grassetto = grassetto || c.stile.testo.grassetto;
    });
}
void TabellaPdf::allinea(int c0, int r0, int c1, int r1, Qt::Alignment a) {
    su_intervallo(*this, c0, r0, c1, r1, [&](CellaPdf& c) {
        Qt::Alignment cur = c.stile.allineamento;
        if (a & Qt::AlignHorizontal_Mask) cur = (cur & ~Qt::AlignHorizontal_Mask) | (a & Qt::AlignHorizontal_Mask);
        if (a & Qt::AlignVertical_Mask) cur = (cur & ~Qt::AlignVertical_Mask) | (a & Qt::AlignVertical_Mask);
        c.stile.allineamento = cur;
    });
}

QList<double> angoli_medi_torta(const QList<double>& valori) {
    double tot = 0;
    for (double v : valori) tot += std::max(0.0, v);
    QList<double> out;
    double cum = 0;
    for (double v : valori) {
        const double vv = std::max(0.0, v);
        out << (tot > 0 ? 90.0 - (cum + vv / 2) / tot * 360.0 : 90.0);
        cum += vv;
    }
    return out;
}

DocumentoPdf::DocumentoPdf(const QPageSize& formato, QPageLayout::Orientation orientamento, double margine_mm)
    : DocumentoPdf(formato, orientamento, Margini{mm(margine_mm), mm(margine_mm), mm(margine_mm), mm(margine_mm)}) {}

DocumentoPdf::DocumentoPdf(const QPageSize& formato, QPageLayout::Orientation orientamento, const Margini& margini)
    : m_layout(formato, orientamento, QMarginsF(), QPageLayout::Point), m_margini(margini) {}

DocumentoPdf::~DocumentoPdf() = default;

QSizeF DocumentoPdf::pagina() const { return m_layout.fullRect(QPageLayout::Point).size(); }
double DocumentoPdf::larghezza_utile() const { return pagina().width() - m_margini.sinistra - m_margini.destra; }
double DocumentoPdf::altezza_utile() const { return pagina().height() - m_margini.alto - m_margini.basso; }

void DocumentoPdf::paragrafo(const QString& testo, const StileParagrafo& stile) {
    m_elementi.emplace_back(Paragrafo{testo, stile});
}
void DocumentoPdf::spazio(double punti) { m_elementi.emplace_back(Spazio{punti}); }
void DocumentoPdf::interruzione_pagina() { m_elementi.emplace_back(InterruzionePagina{}); }
void DocumentoPdf::tabella(TabellaPdf tabella) { m_elementi.emplace_back(std::move(tabella)); }
void DocumentoPdf::disegno(Disegno d) { m_elementi.emplace_back(std::move(d)); }
void DocumentoPdf::aggiungi(Elemento e) { m_elementi.push_back(std::move(e)); }
void DocumentoPdf::aggiungi(std::vector<Elemento> elementi) {
    for (Elemento& e : elementi) m_elementi.push_back(std::move(e));
}
void DocumentoPdf::imposta_canvas(FabbricaCanvas fabbrica) { m_fabbrica = std::move(fabbrica); }
void DocumentoPdf::imposta_interruzione(const std::atomic<bool>* stop) { m_stop = stop; }

namespace {

struct Interrotto : std::runtime_error {
    Interrotto() : std::runtime_error("interrotto") {}
};

// Paints the shapes of a drawing whose top-left corner lies at `o`, turning
// its bottom-up coordinates into the page's top-down ones.
void dipingi_disegno(QPainter& p, const Disegno& d, QPointF o) {
    auto Y = [&](double y) { return o.y() + d.altezza - y; };
    auto X = [&](double x) { return o.x() + x; };
    for (const FormaDisegno& f : d.forme) {
        if (const auto* t = std::get_if<TestoDisegno>(&f)) {
            const QFont font = font_di(t->stile);
            p.setFont(font);
            p.setPen(t->stile.colore);
            double x = X(t->x);
            const double w = QFontMetricsF(font, p.device()).horizontalAdvance(t->testo);
            if (t->ancora & Qt::AlignHCenter) x -= w / 2;
            else if (t->ancora & Qt::AlignRight) x -= w;
            p.drawText(QPointF(x, Y(t->y)), t->testo);
        } else if (const auto* r = std::get_if<RettangoloDisegno>(&f)) {
            const QRectF box(X(r->x), Y(r->y + r->altezza), r->larghezza, r->altezza);
            p.setPen(r->bordo.isValid() ? QPen(r->bordo, r->spessore) : QPen(Qt::NoPen));
            p.setBrush(r->riempimento.isValid() ? QBrush(r->riempimento) : QBrush(Qt::NoBrush));
            p.drawRect(box);
        } else if (const auto* l = std::get_if<LineaDisegno>(&f)) {
            p.setPen(QPen(l->colore, l->spessore));
            p.drawLine(QPointF(X(l->x1), Y(l->y1)), QPointF(X(l->x2), Y(l->y2)));
        } else if (const auto* t = std::get_if<TortaDisegno>(&f)) {
            double tot = 0;
            for (double v : t->valori) tot += std::max(0.0, v);
            if (tot <= 0) continue;
            const QRectF box(X(t->x), Y(t->y + t->lato), t->lato, t->lato);
            const QPointF c = box.center();
            const double raggio = t->lato / 2;
            double inizio = 90.0;
            for (qsizetype i = 0; i < t->valori.size(); ++i) {
                const double span = std::max(0.0, t->valori[i]) / tot * 360.0;
                p.setPen(QPen(t->bordo, t->spessore));
                p.setBrush(i < t->colori.size() ? t->colori[i] : QColor(Qt::gray));
                if (span >= 359.999) p.drawEllipse(box);
                else p.drawPie(box, int(std::lround(inizio * 16)), -int(std::lround(span * 16)));
                inizio -= span;
            }
            const QList<double> medi = angoli_medi_torta(t->valori);
            const QFont font = font_di(t->stile_etichette);
            const QFontMetricsF fm(font, p.device());
            p.setFont(font);
            for (qsizetype i = 0; i < medi.size() && i < t->etichette.size(); ++i) {
                if (t->valori[i] <= 0) continue;
                const double a = medi[i] * M_PI / 180.0;
                const QPointF dir(std::cos(a), -std::sin(a));
                const QPointF da = c + dir * raggio, a_ = c + dir * (raggio + 7);
                p.setPen(QPen(QColor(QStringLiteral("#4A5568")), 0.5));
                p.drawLine(da, a_);
                const QString& e = t->etichette[i];
                const double w = fm.horizontalAdvance(e);
                QPointF base = c + dir * (raggio + 9);
                base.setY(base.y() + (fm.ascent() - fm.descent()) / 2);
                if (dir.x() < -0.2) base.setX(base.x() - w);
                else if (dir.x() <= 0.2) base.setX(base.x() - w / 2);
                p.setPen(t->stile_etichette.colore);
                p.drawText(base, e);
            }
        }
    }
    p.setBrush(Qt::NoBrush);
}

// Lays the elements out on the canvas, in points from the top left of the frame.
class Impaginatore {
public:
    Impaginatore(QPaintDevice* dev, CanvasPdf& c, const Margini& m, double larghezza, double altezza,
                 const std::atomic<bool>* stop, AvanzamentoPdf* avanzamento)
        : m_metriche(dev), m_c(c), m_ox(m.sinistra), m_oy(m.alto), m_larghezza(larghezza), m_altezza(altezza),
          m_stop(stop), m_av(avanzamento) {}

    // One more element or table row placed.
    void passo() {
        if (m_av) m_av->passi_fatti.fetch_add(1, std::memory_order_relaxed);
    }

    void spazio(double pt) {
        if (m_y <= 0 && !m_inizio) return;  // a space at the top of a page is dropped
        m_inizio = false;
        m_y += pt;
    }

    void interruzione() {
        m_inizio = false;
        if (m_y > 0) nuova_pagina();
    }

    void paragrafo(const QString& testo, const StileParagrafo& s) {
        m_inizio = false;
        if (m_y > 0) m_y += s.spazio_prima;
        const BloccoTesto b = s.markup ? impagina_markup(testo, s.testo, m_larghezza, m_metriche)
                                       : impagina_semplice(testo, s.testo, m_larghezza, m_metriche);
        const double riga = b.interlinea;
        for (const RigaTesto& r : b.righe) {
            if (m_y + riga > m_altezza && m_y > 0) nuova_pagina();
            double x = 0;
            if (s.allineamento & Qt::AlignHCenter) x = (m_larghezza - r.larghezza) / 2;
            else if (s.allineamento & Qt::AlignRight) x = m_larghezza - r.larghezza;
            registra_riga(r, QPointF(m_ox + x, m_oy + m_y + b.linea_base));
            m_y += riga;
        }
        m_y += s.spazio_dopo;
    }

    void disegno(const Disegno& d) {
        m_inizio = false;
        if (m_y + d.altezza > m_altezza && m_y > 0) nuova_pagina();
        double x = 0;
        if (d.allineamento & Qt::AlignHCenter) x = (m_larghezza - d.larghezza) / 2;
        else if (d.allineamento & Qt::AlignRight) x = m_larghezza - d.larghezza;
        const QPointF o(m_ox + x, m_oy + m_y);
        auto copia = std::make_shared<Disegno>(d);
        m_c.registra([copia, o](QPainter& p) { dipingi_disegno(p, *copia, o); });
        m_y += d.altezza;
    }

    void tabella(const TabellaPdf& t) {
        m_inizio = false;
        const int n_int = std::min<int>(t.righe_intestazione, int(t.righe.size()));
        double x0 = 0;
        if (t.allineamento & Qt::AlignHCenter) x0 = (m_larghezza - t.larghezza()) / 2;
        else if (t.allineamento & Qt::AlignRight) x0 = m_larghezza - t.larghezza();
        std::vector<double> xs{m_ox + x0};
        for (double l : t.larghezze) xs.push_back(xs.back() + l);

        std::vector<RigaPronta> intestazione;
        double alt_int = 0;
        for (int r = 0; r < n_int; ++r) {
            intestazione.push_back(prepara(t, r, xs));
            alt_int += intestazione.back().altezza;
        }
        qsizetype r = n_int;
        std::optional<RigaPronta> prossima;
        if (r < t.righe.size()) prossima = prepara(t, int(r), xs);
        bool primo = true;
        do {
            if (!primo || m_y + alt_int + (prossima ? prossima->altezza : 0) > m_altezza) {
                if (m_y > 0) nuova_pagina();
            }
            primo = false;
            std::vector<double> ys{m_oy + m_y};
            std::vector<int> indici;
            for (int h = 0; h < n_int; ++h) {
                disegna(intestazione[size_t(h)], xs, ys.back(), t);
                ys.push_back(ys.back() + intestazione[size_t(h)].altezza);
                indici.push_back(h);
            }
            while (prossima && (ys.back() - m_oy + prossima->altezza <= m_altezza || ys.size() == size_t(n_int) + 1)) {
                if (m_stop && m_stop->load(std::memory_order_relaxed)) throw Interrotto();
                disegna(*prossima, xs, ys.back(), t);
                ys.push_back(ys.back() + prossima->altezza);
                indici.push_back(int(r));
                ++r;
                passo();
                prossima.reset();
                if (r < t.righe.size()) prossima = prepara(t, int(r), xs);
            }
            linee(t, xs, ys, indici);
            m_y = ys.back() - m_oy;
        } while (prossima);
    }

    void fine() { m_c.fine_pagina(); }

private:
    struct CellaPronta {
        BloccoTesto blocco;
        bool markup = false;
    };
    struct RigaPronta {
        int indice = 0;
        double altezza = 0;
        std::vector<CellaPronta> celle;
    };

    RigaPronta prepara(const TabellaPdf& t, int r, const std::vector<double>& xs) {
        RigaPronta out;
        out.indice = r;
        const QList<CellaPdf>& celle = t.righe[r];
        double h = 0;
        for (qsizetype c = 0; c < celle.size() && c + 1 < qsizetype(xs.size()); ++c) {
            const CellaPdf& cella = celle[c];
            CellaPronta cp;
            cp.markup = cella.markup;
            if (cella.markup) {
                const double w = xs[size_t(c) + 1] - xs[size_t(c)] - 2 * t.padding_orizzontale;
                cp.blocco = impagina_markup(cella.testo, cella.stile.testo, w, m_metriche);
                h = std::max(h, cp.blocco.interlinea * std::max<qsizetype>(1, cp.blocco.righe.size()));
            } else {
                h = std::max(h, cella.stile.testo.punti * cella.stile.testo.interlinea);
            }
            out.celle.push_back(std::move(cp));
        }
        out.altezza = h + 2 * t.padding_verticale;
        return out;
    }

    void disegna(const RigaPronta& rp, const std::vector<double>& xs, double y, const TabellaPdf& t) {
        const QList<CellaPdf>& celle = t.righe[rp.indice];
        for (size_t c = 0; c < rp.celle.size(); ++c) {
            const CellaPdf& cella = celle[qsizetype(c)];
            const QRectF r(xs[c], y, xs[c + 1] - xs[c], rp.altezza);
            if (cella.stile.sfondo.isValid()) {
                const QColor col = cella.stile.sfondo;
                m_c.registra([r, col](QPainter& p) { p.fillRect(r, col); });
            }
            if (cella.testo.isEmpty()) continue;
            const QRectF dentro = r.adjusted(t.padding_orizzontale, t.padding_verticale, -t.padding_orizzontale,
                                             -t.padding_verticale);
            if (!rp.celle[c].markup) {
                const QFont f = font_di(cella.stile.testo);
                const QColor col = cella.stile.testo.colore;
                const int al = int(cella.stile.allineamento) | Qt::TextSingleLine | Qt::TextDontClip;
                const QString testo = cella.testo;
                const QRectF clip = r, area = r.adjusted(t.padding_orizzontale, 0, -t.padding_orizzontale, 0);
                m_c.registra([f, col, al, testo, clip, area](QPainter& p) {
                    p.save();
                    p.setClipRect(clip);
                    p.setFont(f);
                    p.setPen(col);
                    p.drawText(area, al, testo);
                    p.restore();
                });
                continue;
            }
            const BloccoTesto& b = rp.celle[c].blocco;
            const double hb = b.interlinea * double(b.righe.size());
            double top = dentro.top();
            if (cella.stile.allineamento & Qt::AlignVCenter) top = dentro.top() + (dentro.height() - hb) / 2;
            else if (cella.stile.allineamento & Qt::AlignBottom) top = dentro.bottom() - hb;
            for (const RigaTesto& riga : b.righe) {
                double x = dentro.left();
                if (cella.stile.allineamento & Qt::AlignHCenter) x = dentro.left() + (dentro.width() - riga.larghezza) / 2;
                else if (cella.stile.allineamento & Qt::AlignRight) x = dentro.right() - riga.larghezza;
                registra_riga(riga, QPointF(x, top + b.linea_base));
                top += b.interlinea;
            }
        }
    }

    void registra_riga(const RigaTesto& r, QPointF origine) {
        if (r.segmenti.empty()) return;
        auto segs = std::make_shared<std::vector<SegmentoTesto>>(r.segmenti);
        m_c.registra([segs, origine](QPainter& p) {
            for (const SegmentoTesto& s : *segs) {
                p.setFont(s.font);
                p.setPen(s.colore);
                p.drawText(QPointF(origine.x() + s.x, origine.y()), s.testo);
            }
        });
    }

    void linee(const TabellaPdf& t, const std::vector<double>& xs, const std::vector<double>& ys,
               const std::vector<int>& indici) {
        if (ys.size() < 2) return;
        struct Segmento {
            QLineF l;
            QPen pen;
        };
        std::vector<Segmento> out;
        if (t.griglia > 0) {
            const QPen pen(t.colore_griglia, t.griglia);
            for (double y : ys) out.push_back({QLineF(xs.front(), y, xs.back(), y), pen});
            for (double x : xs) out.push_back({QLineF(x, ys.front(), x, ys.back()), pen});
        }
        for (const LineaVerticale& l : t.linee) {
            if (l.dopo_colonna < -1 || size_t(l.dopo_colonna + 1) >= xs.size()) continue;
            const double x = xs[size_t(l.dopo_colonna) + 1];
            out.push_back({QLineF(x, ys.front(), x, ys.back()), QPen(l.colore, l.spessore)});
        }
        for (const LineaOrizzontale& l : t.linee_righe) {
            for (size_t i = 0; i < indici.size(); ++i) {
                double y = -1;
                if (l.dopo_riga == indici[i]) y = ys[i + 1];
                else if (l.dopo_riga == -1 && indici[i] == 0) y = ys[i];
                if (y >= 0) out.push_back({QLineF(xs.front(), y, xs.back(), y), QPen(l.colore, l.spessore)});
            }
        }
        auto copia = std::make_shared<std::vector<Segmento>>(std::move(out));
        m_c.registra([copia](QPainter& p) {
            for (const Segmento& s : *copia) {
                p.setPen(s.pen);
                p.drawLine(s.l);
            }
        });
    }

    void nuova_pagina() {
        if (m_stop && m_stop->load(std::memory_order_relaxed)) throw Interrotto();
        m_c.fine_pagina();
        m_y = 0;
    }

    MetricheFont m_metriche;
    CanvasPdf& m_c;
    double m_ox, m_oy;
    double m_larghezza, m_altezza;
    const std::atomic<bool>* m_stop;
    AvanzamentoPdf* m_av;
    double m_y = 0;
    bool m_inizio = true;
};

}  // namespace

QByteArray DocumentoPdf::genera(QString* errore) const {
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    try {
        QPdfWriter w(&buf);
        w.setCreator(QStringLiteral("ADIF ZOK"));
        w.setResolution(72);
        if (!w.setPageLayout(m_layout)) {
            if (errore) *errore = QStringLiteral("formato di pagina non valido");
            return {};
        }
        QPainter p;
        if (!p.begin(&w)) {
            if (errore) *errore = QStringLiteral("impossibile creare il PDF");
            return {};
        }
        std::unique_ptr<CanvasPdf> canvas = m_fabbrica ? m_fabbrica(pagina()) : std::make_unique<CanvasPdf>(pagina());
        canvas->_imposta_avanzamento(m_avanzamento);
        {
            if (m_avanzamento) {
                int passi = 0;
                for (const Elemento& e : m_elementi) {
                    const auto* t = std::get_if<TabellaPdf>(&e);
                    passi += t ? std::max<int>(0, int(t->righe.size()) - t->righe_intestazione) : 1;
                }
                m_avanzamento->passi.store(std::max(1, passi));
            }
            Impaginatore imp(&w, *canvas, m_margini, larghezza_utile(), altezza_utile(), m_stop, m_avanzamento);
            for (const Elemento& e : m_elementi) {
                if (const auto* par = std::get_if<Paragrafo>(&e)) imp.paragrafo(par->testo, par->stile);
                else if (const auto* s = std::get_if<Spazio>(&e)) imp.spazio(s->punti);
                else if (std::holds_alternative<InterruzionePagina>(e)) imp.interruzione();
                else if (const auto* d = std::get_if<Disegno>(&e)) imp.disegno(*d);
                else imp.tabella(std::get<TabellaPdf>(e));
                if (!std::holds_alternative<TabellaPdf>(e)) imp.passo();
            }
            imp.fine();
        }
        if (m_avanzamento) m_avanzamento->totali.store(std::max(1, canvas->pagine_salvate()));
        canvas->_collega(&w, &p, m_stop);
        canvas->salva();
        if (m_avanzamento) m_avanzamento->chiusura.store(true);
        if (!p.end()) {
            if (errore) *errore = QStringLiteral("impossibile completare il PDF");
            return {};
        }
        m_pagine = canvas->pagine_salvate();
    } catch (const std::exception& e) {
        if (errore) *errore = QString::fromUtf8(e.what());
        return {};
    }
    QByteArray out = buf.data();
    if (out.isEmpty() && errore) *errore = QStringLiteral("PDF vuoto");
    return out;
}

bool DocumentoPdf::scrivi(const QString& path, QString* errore) const {
    const QByteArray dati = genera(errore);
    if (dati.isEmpty()) return false;
    if (m_stop && m_stop->load()) {
        if (errore) *errore = QStringLiteral("interrotto");
        return false;
    }
    return scrivi_file_atomico(path, dati, errore);
}

}  // namespace zok::pdf
