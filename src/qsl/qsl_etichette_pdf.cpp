#include "qsl/qsl_etichette_pdf.h"

#include "pdf/caratteri_pdf.h"
#include "utils/scrittura_atomica.h"

#include <QBuffer>
#include <QHash>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>

namespace zok {

using namespace Qt::StringLiterals;
using pdf::Faccia;

namespace {

constexpr double MM = 72.0 / 25.4;
constexpr double SPAZIO_MM = 0.1;  // the least clearance between two text boxes

// Sizes in points of the label's texts.
constexpr double PT_STAZIONE = 8, PT_CONFERMA = 4.5, PT_CALL = 10, PT_VIA = 6, PT_BUREAU = 5.5, PT_PAESE = 5.5,
                 PT_LOC = 5, PT_RIGA = 5.5, PT_SEGNI = 5, PT_MESSAGGIO = 4.5;
// The route stands this much above the call's baseline.
constexpr double VIA_SU_MM = 0.5;

// How far a row's text boxes reach above and below its baseline, in mm.
struct Scatola {
    double su = 0, giu = 0;
};
Scatola scatola(Faccia f, double punti, double alzata_mm = 0) {
    const QFont q = pdf::font_helvetica(f, punti);
    return {pdf::ascesa_testo(q) / MM + alzata_mm, pdf::discesa_testo(q) / MM - alzata_mm};
}
Scatola unione(std::initializer_list<Scatola> l) {
    Scatola u{-1e9, -1e9};
    for (const Scatola& s : l) u = {std::max(u.su, s.su), std::max(u.giu, s.giu)};
    return u;
}

struct Righe {
    Scatola stazione, conferma, call, loc, qso, fondo;
};
const Righe& scatole() {
    static const Righe r = [] {
        Righe x;
        x.stazione = scatola(Faccia::Grassetto, PT_STAZIONE);
        x.conferma = scatola(Faccia::Normale, PT_CONFERMA);
        x.call = unione({scatola(Faccia::Grassetto, PT_CALL), scatola(Faccia::GrassettoCorsivo, PT_VIA, VIA_SU_MM),
                         scatola(Faccia::Corsivo, PT_BUREAU, VIA_SU_MM), scatola(Faccia::Normale, PT_PAESE)});
        x.loc = scatola(Faccia::Normale, PT_LOC);
        x.qso = unione({scatola(Faccia::Grassetto, PT_RIGA), scatola(Faccia::Normale, PT_RIGA)});
        const QFont simboli = pdf::font_simboli(PT_SEGNI);
        x.fondo = unione({scatola(Faccia::Normale, PT_SEGNI), scatola(Faccia::Corsivo, PT_MESSAGGIO),
                          {pdf::ascesa_testo(simboli) / MM, pdf::discesa_testo(simboli) / MM}});
        return x;
    }();
    return r;
}

// The rows on a label `alto` mm high with `n` QSO lines, from their standard
// places (own call 5 mm, confirm line 7.5, call 14, locator 18, QSO lines
// from 19 mm sharing the height less 24 mm, marks 1.5 mm above the bottom).
PianoEtichetta piano(double largo, double alto, int n) {
    const Righe& r = scatole();
    PianoEtichetta p;
    p.larghezza = largo;
    p.altezza = alto;
    auto sotto = [](double base_prima, const Scatola& prima, const Scatola& questa) {
        return base_prima + prima.giu + SPAZIO_MM + questa.su;
    };
    p.stazione = std::max(5.0, r.stazione.su);
    p.conferma = std::max(7.5, sotto(p.stazione, r.stazione, r.conferma));
    p.call = std::max(14.0, sotto(p.conferma, r.conferma, r.call));
    p.loc = std::max(18.0, sotto(p.call, r.call, r.loc));
    const double h = (alto - 24) / n;
    double base = p.loc;
    Scatola prima = r.loc;
    bool al_posto = true;
    for (int i = 0; i < n; ++i) {
        const double voluta = 19 + (i + 0.6) * h, b = std::max(voluta, sotto(base, prima, r.qso));
        al_posto = al_posto && b == voluta;
        if (i > 0) p.regole << (al_posto ? 19 + i * h : (base + r.qso.giu + b - r.qso.su) / 2);
        p.righe << b;
        base = b;
        prima = r.qso;
    }
    p.fondo = std::max(alto - 1.5, sotto(base, prima, r.fondo));
    p.entra = p.fondo + r.fondo.giu <= alto + 1e-9;
    return p;
}

// The text cut to fit `max_mm` at a size that may shrink to 60 % of `punti`
// (not below 3.5 points), else shortened with "…"; the size drawn is left in
// `punti`.
QString adatta(const QString& t, Faccia f, double& punti, double max_mm) {
    const double minimo = std::min(punti, std::max(3.5, punti * 0.6));
    auto largo = [&](const QString& x, double pt) { return pdf::larghezza_testo(pdf::font_helvetica(f, pt), x) / MM; };
    while (punti > minimo + 1e-9 && largo(t, punti) > max_mm) punti = std::max(minimo, punti - 0.25);
    if (largo(t, punti) <= max_mm) return t;
    const QList<uint> cp = t.toUcs4();
    for (qsizetype n = cp.size() - 1; n > 0; --n) {
        const QString c = QString::fromUcs4(reinterpret_cast<const char32_t*>(cp.constData()), n) + u"…"_s;
        if (largo(c, punti) <= max_mm) return c;
    }
    return {};
}

// One label with its top left at `o` (points).
void disegna_etichetta(QPainter& p, QPointF o, const ContenutoEtichetta& e, const OpzioniEtichette& opz,
                       const QColor& primario, const PianoEtichetta& pl) {
    const double s = pl.scala, W = pl.larghezza, H = pl.altezza;
    auto pt = [&](double x_mm, double y_mm) { return QPointF(o.x() + x_mm * s * MM, o.y() + y_mm * s * MM); };
    // Draws the text at (x, y) in mm, within `max_mm`; the width drawn in mm.
    auto testo = [&](double x, double y, const QString& t, Faccia f, double punti, const QColor& c, double max_mm,
                     bool a_destra = false) {
        if (t.isEmpty() || max_mm <= 0) return 0.0;
        const QString d = adatta(t, f, punti, max_mm);
        if (d.isEmpty()) return 0.0;
        const QFont font = pdf::font_helvetica(f, punti * s);
        p.setPen(c);
        if (a_destra) pdf::disegna_testo_a_destra(p, pt(x, y), d, font);
        else pdf::disegna_testo(p, pt(x, y), d, font);
        return pdf::larghezza_testo(pdf::font_helvetica(f, punti), d) / MM;
    };
    const double destra = W - 2;  // every text ends 2 mm short of the right edge

    p.fillRect(QRectF(o, QSizeF(W * s * MM, H * s * MM)), Qt::white);
    testo(2, pl.stazione, e.stazione, Faccia::Grassetto, PT_STAZIONE, primario, destra - 2);
    const QColor c_call(opz.colori ? "#1A365D" : "#000000");
    const QColor c_conf(opz.colori ? "#C53030" : "#718096");
    testo(2, pl.conferma, u"CONFERMA QSO CON / CONFIRMING QSO WITH:"_s, Faccia::Normale, PT_CONFERMA, c_conf, destra - 2);
    const double fine_call = 2 + testo(2, pl.call, e.call, Faccia::Grassetto, PT_CALL, c_call, destra - 2);
    if (!e.via.isEmpty()) {
        const double x = fine_call + 2, y = pl.call - VIA_SU_MM;
        if (e.via_bureau) testo(x, y, u"via "_s + e.via, Faccia::Corsivo, PT_BUREAU, QColor("#718096"), destra - x);
        else testo(x, y, u"via "_s + e.via, Faccia::GrassettoCorsivo, PT_VIA, QColor("#C05621"), destra - x);
    }
    if (opz.country) {
        const double x = fine_call + 3;
        if (!e.paese.isEmpty()) testo(x, pl.call, e.paese, Faccia::Normale, PT_PAESE, QColor("#4A5568"), destra - x);
        if (!e.locatore.isEmpty()) testo(2, pl.loc, e.locatore, Faccia::Normale, PT_LOC, QColor("#718096"), destra - 2);
    }
    const QColor c_riga("#2D3748");
    for (int i = 0; i < e.righe.size() && i < pl.righe.size(); ++i) {
        if (i > 0) {
            QColor c("#CBD5E0");
            c.setAlphaF(0.5);
            p.setPen(QPen(c, 0.3 * s));
            const double y = pl.regole[i - 1];
            p.drawLine(pt(2, y), pt(W - 2, y));
        }
        const double y = pl.righe[i];
        // The date and time end before the band at 24 mm.
        testo(2, y, e.righe[i].sinistra, Faccia::Grassetto, PT_RIGA, c_riga, std::min(21.5, destra - 2));
        testo(24, y, e.righe[i].destra, Faccia::Normale, PT_RIGA, c_riga, destra - 24);
    }
    double fine_segni = 2;
    if (opz.lotw_eqsl) {
        const QColor si("#48BB78"), no("#A0AEC0");
        testo(2, pl.fondo, e.lotw ? u"LoTW✓"_s : u"LoTW-"_s, Faccia::Normale, PT_SEGNI, e.lotw ? si : no, 6.5);
        fine_segni = 9 + testo(9, pl.fondo, e.eqsl ? u"eQSL✓"_s : u"eQSL-"_s, Faccia::Normale, PT_SEGNI,
                               e.eqsl ? si : no, destra - 9);
    }
    const QString msg = opz.messaggio.trimmed();
    if (!msg.isEmpty())
        testo(destra, pl.fondo, msg, Faccia::Corsivo, PT_MESSAGGIO, QColor("#718096"), destra - (fine_segni + 1), true);
    if (opz.bordo) {
        QColor c("#A0AEC0");
        c.setAlphaF(0.6);
        QPen pen(c, 0.4);
        pen.setDashPattern({3 / 0.4, 3 / 0.4});  // in pen widths: 3 pt on, 3 pt off
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(o, QSizeF(opz.formato.larghezza * MM, opz.formato.altezza * MM)));
        p.setPen(QPen(Qt::black, 1, Qt::SolidLine));
    }
}

}  // namespace

PianoEtichetta piano_etichetta(const LabelFormat& f, int righe_qso) {
    const int n = std::max(1, righe_qso);
    PianoEtichetta p = piano(f.larghezza, f.altezza, n);
    if (p.entra || f.altezza <= 0) return p;
    // Too low for its lines: the least height that holds them, drawn smaller.
    double basso = f.altezza, alto = f.altezza + 80;
    for (int i = 0; i < 40; ++i) {
        const double m = (basso + alto) / 2;
        (piano(f.larghezza, m, n).entra ? alto : basso) = m;
    }
    const double scala = f.altezza / alto;
    p = piano(f.larghezza / scala, alto, n);
    p.scala = scala;
    return p;
}

int qso_per_etichetta(const LabelFormat& f) {
    for (int n = 3; n > 1; --n)
        if (piano(f.larghezza, f.altezza, n).entra) return n;
    return 1;
}

QByteArray pdf_etichette(const QList<QsoList>& etichette, const OpzioniEtichette& o, int offset, QString* errore) {
    auto fallisce = [&](const QString& t) {
        if (errore) *errore = t;
        return QByteArray();
    };
    if (!o.formato.valido()) return fallisce(u"formato etichetta non valido"_s);
    const QColor primario(o.primario);
    if (!o.primario.startsWith(u'#') || !primario.isValid()) return fallisce(u"colore primario mancante o non valido"_s);
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    {
        QPdfWriter w(&buf);
        w.setCreator(u"ADIF ZOK"_s);
        w.setTitle(u"QSL"_s);
        const QPageSize ps(o.formato.pagina == u"LETTER" ? QPageSize::Letter : QPageSize::A4);
        if (!w.setPageLayout(QPageLayout(ps, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0))))
            return fallisce(u"formato di pagina non valido"_s);
        QPainter p;
        if (!pdf::inizia_pdf_in_punti(w, p)) return fallisce(u"impossibile creare il PDF"_s);
        p.setRenderHint(QPainter::Antialiasing, true);
        int pagina = 0;
        QHash<int, PianoEtichetta> piani;  // by the number of QSO lines
        for (int k = 0; k < etichette.size(); ++k) {
            const PostoEtichetta posto = posto_etichetta(o.formato, k, offset);
            while (pagina < posto.pagina) {
                if (!w.newPage()) return fallisce(u"impossibile aggiungere una pagina"_s);
                ++pagina;
            }
            const int n = std::max<int>(1, int(etichette[k].size()));
            auto it = piani.find(n);
            if (it == piani.end()) it = piani.insert(n, piano_etichetta(o.formato, n));
            disegna_etichetta(p, posto.mm.topLeft() * MM, contenuto_etichetta(etichette[k], o.stazione, o.country), o,
                              primario, *it);
        }
        if (!p.end()) return fallisce(u"impossibile completare il PDF"_s);
    }
    if (buf.data().isEmpty()) return fallisce(u"PDF vuoto"_s);
    return buf.data();
}

bool _genera_pdf(const QString& path, const QList<QsoList>& etichette, const OpzioniEtichette& o, int offset,
                 QString* errore) {
    const QByteArray b = pdf_etichette(etichette, o, offset, errore);
    if (b.isEmpty()) return false;
    return scrivi_file_atomico(path, b, errore);
}

}  // namespace zok
