#include "qsl/qsl_card_pdf.h"

#include "pdf/caratteri_pdf.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFont>
#include <QImageReader>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <algorithm>

namespace zok::qsl {

namespace {

QFont font_card(bool bold, bool italic, double punti) {
    const pdf::Faccia f = bold ? (italic ? pdf::Faccia::GrassettoCorsivo : pdf::Faccia::Grassetto)
                               : (italic ? pdf::Faccia::Corsivo : pdf::Faccia::Normale);
    return pdf::font_helvetica(f, punti);
}

// Both cut lines over the whole sheet: grey 0.7, 0.5 pt, dashes 4 on 4 off.
void linee_taglio(QPainter& p) {
    QPen pen(QColor::fromRgbF(0.7f, 0.7f, 0.7f));
    pen.setWidthF(0.5);
    pen.setCapStyle(Qt::FlatCap);
    pen.setDashPattern({4.0 / 0.5, 4.0 / 0.5});  // in pen widths
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const double w = A4_W * MM, h = A4_H * MM;
    const double x = (A4_W / 2.0) * MM;  // 148.5 mm
    const double y = h - 105.0 * MM;     // 105 mm above the bottom edge
    p.drawLine(QPointF(x, 0), QPointF(x, h));
    p.drawLine(QPointF(0, y), QPointF(w, y));
}

}  // namespace

QPointF origine_4per(int posto) {
    const double mx = (A4_W - 2 * CARD_W) / 2.0;  // 8.5 mm
    const double my = (A4_H - 2 * CARD_H) / 2.0;  // 15 mm
    return {mx + (posto % 2) * CARD_W, my + (posto / 2) * CARD_H};
}

int pagine_per(LayoutCard layout, int n) {
    if (n <= 0) return 0;
    return layout == LayoutCard::UnaPerPagina ? n : (n + 3) / 4;
}

QColor colore_stampa(const QString& color) {
    static const QRegularExpression hex(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    const QString c = color.trimmed();
    return hex.match(c).hasMatch() ? QColor(c) : QColor(Qt::black);
}

void disegna_card_pdf(QPainter& p, QPointF o, const QList<CardElement>& elementi, const QImage& sfondo,
                      const QsoRecord& qso, const QString& stazione) {
    const QRectF card(o, QSizeF(CARD_W * MM, CARD_H * MM));
    if (!sfondo.isNull()) p.drawImage(card, sfondo);
    else p.fillRect(card, Qt::white);
    QPen bordo(QColor::fromRgbF(0.17f, 0.37f, 0.69f));
    bordo.setWidthF(0.5);
    p.setPen(bordo);
    p.setBrush(Qt::NoBrush);
    p.drawRect(card);
    for (const CardElement& e : elementi) {
        const QString testo = testo_per_qso(e, qso, stazione);
        if (testo.isEmpty()) continue;
        const double punti = std::max(6, e.font_size.value_or(10));
        const QFont f = font_card(e.bold, e.italic, punti);
        p.setPen(colore_stampa(e.color));
        const double x = x_inizio_testo(o.x() + e.x_mm * MM, e.align, pdf::larghezza_testo(f, testo));
        pdf::disegna_testo(p, QPointF(x, o.y() + e.y_mm * MM), testo, f);
    }
}

QByteArray genera_pdf_card(const QList<CardElement>& elementi, const std::optional<QString>& bg_image_path,
                           const QsoList& qsos, const QString& stazione, LayoutCard layout, QString* errore) {
    QImage sfondo;
    if (bg_image_path && !bg_image_path->isEmpty() && QFileInfo::exists(*bg_image_path)) {
        QImageReader r(*bg_image_path);
        sfondo = r.read();  // unreadable: the cards print without it
        if (!sfondo.isNull() && !sfondo.hasAlphaChannel()) sfondo = sfondo.convertToFormat(QImage::Format_RGB32);
    }
    const bool quattro = layout == LayoutCard::QuattroPerFoglio;
    const QPageSize formato = quattro ? QPageSize(QPageSize::A4)
                                      : QPageSize(QSizeF(CARD_W, CARD_H), QPageSize::Millimeter,
                                                  QStringLiteral("QSL 140x90"), QPageSize::ExactMatch);
    const QPageLayout pagina(formato, quattro ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    try {
        QPdfWriter w(&buf);
        w.setCreator(QStringLiteral("ADIF ZOK"));
        w.setTitle(QStringLiteral("QSL cards"));
        if (!w.setPageLayout(pagina)) {
            if (errore) *errore = QStringLiteral("formato di pagina non valido");
            return {};
        }
        QPainter p;
        if (!pdf::inizia_pdf_in_punti(w, p)) {
            if (errore) *errore = QStringLiteral("impossibile creare il PDF");
            return {};
        }
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        for (int i = 0; i < qsos.size(); ++i) {
            const QsoRecord vuoto;
            const QsoRecord& q = qsos[i] ? *qsos[i] : vuoto;
            if (!quattro) {
                if (i > 0) w.newPage();
                disegna_card_pdf(p, {0, 0}, elementi, sfondo, q, stazione);
                continue;
            }
            const int posto = i % 4;
            if (posto == 0 && i > 0) w.newPage();
            disegna_card_pdf(p, origine_4per(posto) * MM, elementi, sfondo, q, stazione);
            if (posto == 3 || i == qsos.size() - 1) linee_taglio(p);
        }
        if (!p.end()) {
            if (errore) *errore = QStringLiteral("impossibile completare il PDF");
            return {};
        }
    } catch (const std::exception& e) {
        if (errore) *errore = QString::fromUtf8(e.what());
        return {};
    }
    return buf.data();
}

}  // namespace zok::qsl
