#pragma once
// The texts a window shows cut: every visible label, button, check box,
// radio button, group box title and combo box whose text is wider (or, when
// it wraps, taller) than the room its own geometry gives it, or whose
// widget the window cuts at its edge. A label that elides its text itself
// (EtichettaElisa: "…" and the whole text in its tooltip) is never cut.
// Texts a widget paints by hand (canvases) are the window's own to check.

#include "gui/top_bar.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>
#include <QWidget>
#include <sstream>

namespace zok::test {

struct TestoTagliato {
    QString classe, nome, testo;
    int serve = 0, ha = 0;  // pixels the text needs and has (width, or height when it wraps)
};

namespace dettaglio_tagli {

constexpr int TOLLERANZA = 1;

// The text as shown: a mnemonic's "&" dropped, "&&" kept as "&".
inline QString senza_mnemonico(QString t) {
    QString out;
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i] == u'&' && i + 1 < t.size()) {
            ++i;
        }
        out += t[i];
    }
    return out;
}

inline int larghezza_righe(const QFontMetrics& fm, const QString& t) {
    int w = 0;
    for (const QString& riga : t.split(u'\n')) w = std::max(w, fm.horizontalAdvance(riga));
    return w;
}

// Inside a scroll area's viewport a widget may lie partly out of view by design.
inline bool in_scorrimento(const QWidget* w, const QWidget* finestra) {
    for (const QWidget* p = w->parentWidget(); p && p != finestra; p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(p->parentWidget()) &&
            static_cast<const QAbstractScrollArea*>(p->parentWidget())->viewport() == p)
            return true;
    return false;
}

// The part of the widget that its ancestors up to the window leave visible.
inline QRect visibile(const QWidget* w, const QWidget* finestra) {
    QRect r(w->mapTo(finestra, QPoint(0, 0)), w->size());
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        r &= QRect(p->mapTo(finestra, QPoint(0, 0)), p->size());
        if (p == finestra) break;
    }
    return r;
}

}  // namespace dettaglio_tagli

inline QList<TestoTagliato> testi_tagliati(QWidget* finestra) {
    using namespace dettaglio_tagli;
    QList<TestoTagliato> out;
    auto taglio = [&](const QWidget* w, const QString& testo, int serve, int ha) {
        if (serve > ha + TOLLERANZA)
            out << TestoTagliato{QString::fromLatin1(w->metaObject()->className()), w->objectName(), testo, serve, ha};
    };
    QList<QWidget*> tutti = finestra->findChildren<QWidget*>();
    tutti.prepend(finestra);
    for (QWidget* w : tutti) {
        if (!w->isVisible() || w->isWindow() != (w == finestra)) continue;
        if (qobject_cast<EtichettaElisa*>(w)) continue;
        QString testo;
        if (auto* l = qobject_cast<QLabel*>(w)) {
            testo = l->text();
            if (testo.isEmpty()) continue;
            const QRect cr = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
            const bool ricco = l->textFormat() == Qt::RichText ||
                               (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(testo));
            if (ricco) {
                QTextDocument doc;
                doc.setDefaultFont(l->font());
                doc.setDocumentMargin(0);
                doc.setHtml(testo);
                if (l->wordWrap()) {
                    doc.setTextWidth(cr.width());
                    taglio(w, testo, int(doc.size().height()), cr.height());
                } else {
                    taglio(w, testo, int(doc.idealWidth()), cr.width());
                }
            } else if (l->wordWrap()) {
                const QRect b = l->fontMetrics().boundingRect(QRect(0, 0, cr.width(), 100000),
                                                             int(Qt::TextWordWrap | l->alignment()), testo);
                taglio(w, testo, b.height(), cr.height());
                taglio(w, testo, b.width(), cr.width());
            } else {
                const QFontMetrics fm = l->fontMetrics();
                taglio(w, testo, larghezza_righe(fm, testo), cr.width());
                taglio(w, testo, int(testo.count(u'\n') + 1) * fm.height(), cr.height());
            }
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            testo = senza_mnemonico(b->text());
            if (testo.isEmpty()) continue;
            QStyleOptionButton o;
            o.initFrom(b);
            o.text = b->text();
            o.icon = b->icon();
            o.iconSize = b->iconSize();
            QStyle::SubElement dove = QStyle::SE_PushButtonContents;
            if (qobject_cast<QCheckBox*>(b)) dove = QStyle::SE_CheckBoxContents;
            else if (qobject_cast<QRadioButton*>(b)) dove = QStyle::SE_RadioButtonContents;
            else if (!qobject_cast<QPushButton*>(b)) continue;  // tool buttons draw their own way
            const QRect cr = b->style()->subElementRect(dove, &o, b);
            const int icona = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
            taglio(w, testo, larghezza_righe(b->fontMetrics(), testo) + icona, cr.width());
            taglio(w, testo, int(testo.count(u'\n') + 1) * b->fontMetrics().height(), cr.height());
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            testo = senza_mnemonico(g->title());
            if (testo.isEmpty()) continue;
            QStyleOptionGroupBox o;
            o.initFrom(g);
            o.text = g->title();
            o.subControls = QStyle::SC_GroupBoxLabel;
            o.textAlignment = g->alignment();
            o.lineWidth = 1;
            const QRect cr = g->style()->subControlRect(QStyle::CC_GroupBox, &o, QStyle::SC_GroupBoxLabel, g);
            taglio(w, testo, g->fontMetrics().horizontalAdvance(testo), std::min(cr.width(), g->width() - cr.left()));
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            testo = c->currentText();
            if (testo.isEmpty() || c->isEditable()) continue;
            QStyleOptionComboBox o;
            o.initFrom(c);
            o.currentText = testo;
            const QRect cr = c->style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, c);
            taglio(w, testo, c->fontMetrics().horizontalAdvance(testo), cr.width());
        } else {
            continue;
        }
        // A text that fits its widget is still cut when the window cuts the widget.
        if (!in_scorrimento(w, finestra)) {
            const QRect v = visibile(w, finestra);
            taglio(w, testo, w->width(), v.width());
            taglio(w, testo, w->height(), v.height());
        }
    }
    return out;
}

// The headings of a table's header, drawn in `font` (a style sheet may give
// the sections a font of their own), that do not fit their sections with
// `margine` pixels of padding and border.
inline QList<TestoTagliato> intestazioni_tagliate(const QHeaderView* h, const QFont& font, int margine) {
    QList<TestoTagliato> out;
    if (!h || !h->model()) return out;
    const QFontMetrics fm(font);
    for (int c = 0; c < h->count(); ++c) {
        if (h->isSectionHidden(c)) continue;
        const QString t = h->model()->headerData(c, h->orientation(), Qt::DisplayRole).toString();
        const int serve = fm.horizontalAdvance(t) + margine, ha = h->sectionSize(c);
        if (serve > ha + dettaglio_tagli::TOLLERANZA) out << TestoTagliato{QStringLiteral("QHeaderView"), h->objectName(), t, serve, ha};
    }
    return out;
}

// The cut texts, one a line, for a test's message.
inline std::string descrivi(const QList<TestoTagliato>& tagli) {
    std::ostringstream s;
    for (const TestoTagliato& t : tagli)
        s << t.classe.toStdString() << " '" << t.nome.toStdString() << "': \"" << t.testo.left(80).toStdString()
          << "\" needs " << t.serve << " px, has " << t.ha << "\n";
    return s.str();
}

}  // namespace zok::test
