#include "awards/award_diploma.h"

#include "pdf/caratteri_pdf.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QtGlobal>
#include <cmath>
#include <stdexcept>

namespace zok {

namespace {

const QColor CREMA(246, 239, 221);
const QColor CREMA_BORDO(216, 201, 160);
const QColor ORO(184, 150, 63);
const QColor BLU_NOTTE(33, 50, 77);
const QColor SEPPIA(107, 93, 62);
const QColor FIRMA(138, 122, 82);

// Where bare font file names are looked for.
QString cartella_font_sistema() {
#ifdef Q_OS_WIN
    return QDir::fromNativeSeparators(qEnvironmentVariable("WINDIR", QStringLiteral("C:/Windows"))) +
           QStringLiteral("/Fonts");
#else
    return QStringLiteral("/usr/share/fonts/truetype/msttcorefonts");
#endif
}

// Family of a font file (empty when it does not load); a bare file name is
// looked for in the system fonts folder.
QString famiglia_di(const QString& file) {
    return pdf::famiglia_file_font(file.contains(u'/') ? file : cartella_font_sistema() + u'/' + file);
}

}  // namespace

const QStringList SERIF = {"georgia.ttf", "times.ttf", "constan.ttf",
                            "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", "DejaVuSerif.ttf"};
const QStringList SERIF_B = {"georgiab.ttf", "timesbd.ttf", "constanb.ttf",
                              "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf", "DejaVuSerif-Bold.ttf"};
const QStringList SERIF_I = {"georgiai.ttf", "timesi.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Italic.ttf",
                              "DejaVuSerif-Italic.ttf"};

QFont _font(const QStringList& cands, int size) {
    QFont f;
    for (const QString& c : cands) {
        const QString fam = famiglia_di(c);
        if (!fam.isEmpty()) {
            f = QFont(fam);
            break;
        }
    }
    f.setBold(&cands == &SERIF_B);
    f.setItalic(&cands == &SERIF_I);
    f.setPixelSize(std::max(1, size));
    f.setKerning(true);
    return f;
}

QSizeF _tw(const QFont& font, const QString& text) {
    const QFontMetricsF fm(font);
    return {fm.horizontalAdvance(text), fm.height()};
}

QFont _fit_font(const QString& text, const QStringList& cands, int size, double max_w) {
    const int limite = int(size * 0.6);
    int s = size;
    for (; s > limite; s -= 2) {
        QFont f = _font(cands, s);
        if (_tw(f, text).width() <= max_w) return f;
    }
    return _font(cands, s);
}

void _center(QPainter& p, double cx, double y, const QString& text, const QFont& font, const QColor& fill,
             int spacing) {
    p.setFont(font);
    p.setPen(fill);
    const QFontMetricsF fm(font);
    const double base = y + fm.ascent();
    if (spacing == 0) {
        p.drawText(QPointF(cx - fm.horizontalAdvance(text) / 2, base), text);
        return;
    }
    QStringList car;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        car << text.mid(i, n);
        i += n - 1;
    }
    double tot = 0;
    for (const QString& c : car) tot += fm.horizontalAdvance(c) + spacing;
    tot -= spacing;
    double x = cx - tot / 2;
    for (const QString& c : car) {
        p.drawText(QPointF(x, base), c);
        x += fm.horizontalAdvance(c) + spacing;
    }
}

QImage genera_sample_diploma(const QString& fullname, const QString& subtitle, const QString& target,
                             const QString& call, double scale, const QString& watermark) {
    // Every face is registered before the first text is drawn: adding one
    // mid-drawing empties the font cache, and the first diploma of a run
    // would differ from the next.
    static const bool facce_pronte = [] {
        for (const QStringList* l : {&SERIF, &SERIF_B, &SERIF_I})
            for (const QString& c : *l) famiglia_di(c);
        return true;
    }();
    (void)facce_pronte;
    auto s = [scale](double v) { return int(v * scale); };
    const int W = s(900), H = s(620);
    QImage img(W, H, QImage::Format_RGB32);
    if (img.isNull()) throw std::runtime_error("impossibile creare l'immagine");
    img.fill(CREMA);
    const int cx = W / 2;
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    auto cornice = [&](int m, const QColor& c, int w) {
        QPen pen(c, w);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        const double h = w / 2.0;
        p.drawRect(QRectF(m + h, m + h, (W - m) - m - w, (H - m) - m - w));
    };
    cornice(s(10), CREMA_BORDO, s(2));
    cornice(s(30), ORO, s(3));
    cornice(s(40), ORO, s(1));
    p.setPen(Qt::NoPen);
    p.setBrush(ORO);
    const int r = s(5);
    for (QPoint c : {QPoint(s(40), s(40)), QPoint(W - s(40), s(40)), QPoint(s(40), H - s(40)), QPoint(W - s(40), H - s(40))})
        p.drawEllipse(QPointF(c), r, r);
    p.setBrush(Qt::NoBrush);
    if (!watermark.isEmpty()) {
        QImage strato(W, H, QImage::Format_ARGB32_Premultiplied);
        strato.fill(Qt::transparent);
        {
            QPainter q(&strato);
            q.setRenderHint(QPainter::TextAntialiasing);
            const QFont f = _font(SERIF_B, s(150));
            const QSizeF t = _tw(f, watermark);
            QColor c = ORO;
            c.setAlpha(28);
            q.setFont(f);
            q.setPen(c);
            q.drawText(QPointF((W - t.width()) / 2, (H - t.height()) / 2 - s(20) + QFontMetricsF(f).ascent()),
                       watermark);
        }
        p.save();
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.translate(W / 2.0, H / 2.0);
        p.rotate(-20);
        p.translate(-W / 2.0, -H / 2.0);
        p.drawImage(0, 0, strato);
        p.restore();
    }
    _center(p, cx, s(58), QStringLiteral("ADIF ZOK"), _font(SERIF, s(15)), BLU_NOTTE, s(6));
    p.setPen(QPen(ORO, s(1)));
    p.drawLine(QPointF(cx - s(90), s(86)), QPointF(cx + s(90), s(86)));
    _center(p, cx, s(112), fullname, _fit_font(fullname, SERIF_B, s(46), W - s(160)), BLU_NOTTE);
    _center(p, cx, s(178), subtitle, _font(SERIF_I, s(16)), SEPPIA);
    _center(p, cx, s(228), QStringLiteral("Si certifica che"), _font(SERIF_I, s(17)), BLU_NOTTE);
    const QString nominativo = call.trimmed().isEmpty() ? QStringLiteral("—") : call.toUpper();
    _center(p, cx, s(262), nominativo, _font(SERIF_B, s(40)), ORO, s(2));
    _center(p, cx, s(322), QStringLiteral("ha completato i requisiti dell'award qui rappresentato"),
            _font(SERIF, s(15)), BLU_NOTTE);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ORO, s(2)));
    p.drawEllipse(QPointF(cx, s(410)), s(34), s(34));
    p.setPen(QPen(ORO, s(1)));
    p.drawEllipse(QPointF(cx, s(410)), s(27), s(27));
    _center(p, cx, s(410) - s(16), target, _font(SERIF_B, s(26)), BLU_NOTTE);
    p.setPen(QPen(FIRMA, s(1)));
    p.drawLine(QPointF(s(140), s(452)), QPointF(s(320), s(452)));
    _center(p, s(230), s(460), QStringLiteral("Data"), _font(SERIF, s(13)), SEPPIA);
    p.setPen(QPen(FIRMA, s(1)));
    p.drawLine(QPointF(W - s(320), s(452)), QPointF(W - s(140), s(452)));
    _center(p, W - s(230), s(460), QStringLiteral("Firma"), _font(SERIF, s(13)), SEPPIA);
    p.end();
    return img;
}

}  // namespace zok
