#include "pdf/qsl_etichette_pdf.h"

#include "pdf/caratteri_pdf.h"
#include "utils/scrittura_atomica.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace zok {

using namespace Qt::StringLiterals;
using pdf::Faccia;

namespace {

constexpr double MM = 72.0 / 25.4;

// One label with its top left at `o` (points).
void disegna_etichetta(QPainter& p, QPointF o, const ContenutoEtichetta& e, const OpzioniEtichette& opz,
                       const QColor& primario) {
    const double W = opz.formato.larghezza * MM, H = opz.formato.altezza * MM;
    auto pt = [&](double x_mm, double y_mm) { return QPointF(o.x() + x_mm * MM, o.y() + y_mm * MM); };
    auto testo = [&](QPointF base, const QString& t, Faccia f, double size, const QColor& c) {
        p.setPen(c);
        pdf::disegna_testo(p, base, t, pdf::font_helvetica(f, size));
    };

    p.fillRect(QRectF(o, QSizeF(W, H)), Qt::white);
    testo(pt(2, 5), e.stazione, Faccia::Grassetto, 8, primario);
    const QColor c_call(opz.colori ? "#1A365D" : "#000000");
    const QColor c_conf(opz.colori ? "#C53030" : "#718096");
    testo(pt(2, 7.5), u"CONFERMA QSO CON / CONFIRMING QSO WITH:"_s, Faccia::Normale, 4.5, c_conf);
    testo(pt(2, 14), e.call, Faccia::Grassetto, 10, c_call);
    const double fine_call = 2 * MM + pdf::larghezza_testo(pdf::font_helvetica(Faccia::Grassetto, 10), e.call);
    if (!e.via.isEmpty()) {
        const QPointF b(o.x() + fine_call + 2 * MM, o.y() + 13.5 * MM);
        if (e.via_bureau) testo(b, u"via "_s + e.via, Faccia::Corsivo, 5.5, QColor("#718096"));
        else testo(b, u"via "_s + e.via, Faccia::GrassettoCorsivo, 6, QColor("#C05621"));
    }
    if (opz.country) {
        if (!e.paese.isEmpty())
            testo(QPointF(o.x() + fine_call + 3 * MM, o.y() + 14 * MM), e.paese, Faccia::Normale, 5.5,
                  QColor("#4A5568"));
        if (!e.locatore.isEmpty()) testo(pt(2, 18), e.locatore, Faccia::Normale, 5, QColor("#718096"));
    }
    const int n = int(e.righe.size());
    if (n > 0) {
        const double h = (opz.formato.altezza - 24) / n;
        const QColor c_riga("#2D3748");
        for (int i = 0; i < n; ++i) {
            if (i > 0) {
                QColor c("#CBD5E0");
                c.setAlphaF(0.5);
                QPen pen(c, 0.3);
                p.setPen(pen);
                const double y = o.y() + (19 + i * h) * MM;
                p.drawLine(QPointF(o.x() + 2 * MM, y), QPointF(o.x() + W - 2 * MM, y));
            }
            const double y = 19 + (i + 0.6) * h;
            testo(pt(2, y), e.righe[i].sinistra, Faccia::Grassetto, 5.5, c_riga);
            testo(pt(24, y), e.righe[i].destra, Faccia::Normale, 5.5, c_riga);
        }
    }
    const double y_fondo = opz.formato.altezza - 1.5;
    if (opz.lotw_eqsl) {
        const QColor si("#48BB78"), no("#A0AEC0");
        testo(pt(2, y_fondo), e.lotw ? u"LoTW✓"_s : u"LoTW-"_s, Faccia::Normale, 5, e.lotw ? si : no);
        testo(pt(9, y_fondo), e.eqsl ? u"eQSL✓"_s : u"eQSL-"_s, Faccia::Normale, 5, e.eqsl ? si : no);
    }
    const QString msg = opz.messaggio.trimmed();
    if (!msg.isEmpty()) {
        p.setPen(QColor("#718096"));
        pdf::disegna_testo_a_destra(p, QPointF(o.x() + W - 2 * MM, o.y() + y_fondo * MM), msg,
                                    pdf::font_helvetica(Faccia::Corsivo, 4.5));
    }
    if (opz.bordo) {
        QColor c("#A0AEC0");
        c.setAlphaF(0.6);
        QPen pen(c, 0.4);
        pen.setDashPattern({3 / 0.4, 3 / 0.4});  // in pen widths: 3 pt on, 3 pt off
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(o, QSizeF(W, H)));
        p.setPen(QPen(Qt::black, 1, Qt::SolidLine));
    }
}

}  // namespace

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
        for (int k = 0; k < etichette.size(); ++k) {
            const PostoEtichetta posto = posto_etichetta(o.formato, k, offset);
            while (pagina < posto.pagina) {
                if (!w.newPage()) return fallisce(u"impossibile aggiungere una pagina"_s);
                ++pagina;
            }
            disegna_etichetta(p, posto.mm.topLeft() * MM, contenuto_etichetta(etichette[k], o.stazione, o.country), o,
                              primario);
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
