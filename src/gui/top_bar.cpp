#include "gui/top_bar.h"

#include "gui/widgets.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>
#include <QToolTip>
#include <QWidget>
#include <algorithm>

namespace zok {

// --- EtichettaElisa ------------------------------------------------------------

EtichettaElisa::EtichettaElisa(QWidget* parent, int larghezza_minima) : QLabel(parent), m_minima(larghezza_minima) {
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QSize EtichettaElisa::sizeHint() const {
    const QMargins m = contentsMargins();
    return {m_minima, fontMetrics().height() + m.top() + m.bottom()};
}

QSize EtichettaElisa::minimumSizeHint() const { return sizeHint(); }

void EtichettaElisa::imposta_coda_intera(qsizetype caratteri) {
    m_coda = std::max<qsizetype>(0, caratteri);
    update();
}

QString EtichettaElisa::testo_visibile() const {
    QString t = text();
    t.replace(u'\n', u' ');
    const int w = std::max(0, contentsRect().width());
    const QFontMetrics fm = fontMetrics();
    if (m_coda <= 0 || m_coda >= t.size() || fm.horizontalAdvance(t) <= w)
        return fm.elidedText(t, Qt::ElideRight, w);
    const QString coda = t.right(m_coda);
    const int resto = w - fm.horizontalAdvance(coda);
    QString testa = fm.elidedText(t.left(t.size() - m_coda), Qt::ElideRight, std::max(0, resto));
    if (testa.isEmpty()) testa = QStringLiteral("…");
    return testa + coda;
}

bool EtichettaElisa::elisa() const {
    QString t = text();
    t.replace(u'\n', u' ');
    return testo_visibile() != t;
}

void EtichettaElisa::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QStyleOption opt;
    opt.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &opt, &p, this);
    style()->drawItemText(&p, contentsRect(), int(QStyle::visualAlignment(layoutDirection(), alignment())), palette(),
                          isEnabled(), testo_visibile(), foregroundRole());
}

bool EtichettaElisa::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* he = static_cast<QHelpEvent*>(e);
        if (elisa()) {
            // A text that could pass for markup is shown escaped, as it stands.
            const QString t = text();
            QToolTip::showText(he->globalPos(), Qt::mightBeRichText(t) ? tooltip_semplice(t) : t, this);
        } else if (!toolTip().isEmpty()) {
            return QLabel::event(e);  // a tooltip of its own, set by its owner
        } else {
            QToolTip::hideText();
            e->ignore();
        }
        return true;
    }
    return QLabel::event(e);
}

// --- _BarraLogLayout -------------------------------------------------------------

_BarraLogLayout::_BarraLogLayout(QWidget* parent, int altezza_riga, int spazio)
    : QLayout(parent), m_riga(altezza_riga), m_spazio(spazio) {
    setContentsMargins(0, 0, 0, 0);
}

_BarraLogLayout::~_BarraLogLayout() {
    while (QLayoutItem* it = takeAt(0)) delete it;
}

void _BarraLogLayout::aggiungi(QWidget* w, Posto p) {
    addChildWidget(w);
    m_voci.append({new QWidgetItem(w), p, false, {}});
    invalidate();
}

void _BarraLogLayout::aggiungi_elastico(QWidget* w, Posto p, Elastico e) {
    addChildWidget(w);
    m_voci.append({new QWidgetItem(w), p, true, e});
    invalidate();
}

void _BarraLogLayout::addItem(QLayoutItem* item) { m_voci.append({item, Posto::Sinistra, false, {}}); }

QLayoutItem* _BarraLogLayout::itemAt(int i) const { return i >= 0 && i < m_voci.size() ? m_voci[i].item : nullptr; }

QLayoutItem* _BarraLogLayout::takeAt(int i) {
    if (i < 0 || i >= m_voci.size()) return nullptr;
    return m_voci.takeAt(i).item;
}

int _BarraLogLayout::fisso(const Voce& v) const { return v.item->sizeHint().width(); }

int _BarraLogLayout::heightForWidth(int w) const { return righe(w) * m_riga; }

int _BarraLogLayout::righe(int larghezza) const { return disponi(QRect(0, 0, larghezza, 0), false); }

QSize _BarraLogLayout::minimumSize() const { return {2 * PX, m_riga}; }

QSize _BarraLogLayout::sizeHint() const {
    int w = 2 * PX;
    for (const Voce& v : m_voci)
        if (!v.item->isEmpty()) w += (v.elastico ? v.e.minimo_una_riga : fisso(v)) + m_spazio;
    return {w, m_riga};
}

void _BarraLogLayout::setGeometry(const QRect& r) {
    QLayout::setGeometry(r);
    disponi(r, true);
}

int _BarraLogLayout::disponi(const QRect& r, bool applica) const {
    const int w = r.width();
    QList<const Voce*> visibili;
    for (const Voce& v : m_voci)
        if (!v.item->isEmpty()) visibili << &v;
    if (visibili.isEmpty() || w < 10) return 1;

    // Width of a line with its elastic items at their minimum.
    auto larghezza = [&](const QList<const Voce*>& linea, bool una_riga) {
        int tot = 2 * PX + m_spazio * std::max<qsizetype>(0, linea.size() - 1);
        for (const Voce* v : linea) tot += v->elastico ? (una_riga ? v->e.minimo_una_riga : v->e.minimo) : fisso(*v);
        return tot;
    };

    // Places one line at `y`: the elastic items share what the fixed ones
    // leave; what they cannot take opens before the right-hand group.
    auto metti = [&](const QList<const Voce*>& linea, int y, bool una_riga) {
        QList<int> largo;
        int fissi = 2 * PX + m_spazio * std::max<qsizetype>(0, linea.size() - 1);
        QList<int> elastici;
        for (int i = 0; i < linea.size(); ++i) {
            const Voce* v = linea[i];
            if (v->elastico) {
                largo << (una_riga ? v->e.minimo_una_riga : v->e.minimo);
                elastici << i;
            } else {
                largo << fisso(*v);
                fissi += largo.back();
            }
        }
        int resto = w - fissi;
        for (int i : elastici) resto -= largo[i];
        // Share the rest by weight; an item at its maximum drops out.
        QList<int> aperti = elastici;
        while (resto > 0 && !aperti.isEmpty()) {
            int pesi = 0;
            for (int i : aperti) pesi += std::max(1, linea[i]->e.peso);
            int dato = 0;
            QList<int> ancora;
            for (int i : aperti) {
                const Elastico& e = linea[i]->e;
                int quota = resto * std::max(1, e.peso) / pesi;
                if (e.massimo > 0 && largo[i] + quota >= e.massimo) quota = std::max(0, e.massimo - largo[i]);
                else ancora << i;
                largo[i] += quota;
                dato += quota;
            }
            resto -= dato;
            if (ancora.size() == aperti.size()) {
                // Nobody reached a maximum: the rounding left-over goes to the last.
                if (resto > 0) largo[ancora.back()] += resto;
                resto = 0;
                break;
            }
            aperti = ancora;
        }
        int x = r.x() + PX;
        bool destra_vista = false;
        for (int i = 0; i < linea.size(); ++i) {
            const Voce* v = linea[i];
            if (!destra_vista && v->posto == Posto::Destra) {
                destra_vista = true;
                if (resto > 0) x += resto;
            }
            const QSize s = v->item->sizeHint();
            const int h = std::min(m_riga, std::max(1, s.height()));
            if (applica) v->item->setGeometry(QRect(x, r.y() + y + (m_riga - h) / 2, largo[i], h));
            x += largo[i] + m_spazio;
        }
    };

    if (larghezza(visibili, true) <= w) {
        metti(visibili, 0, true);
        return 1;
    }
    QList<const Voce*> sotto_con_mobili;
    for (const Voce* v : visibili)
        if (v->posto == Posto::Vista || v->posto == Posto::Mobile) sotto_con_mobili << v;
    const bool mobili_sotto = larghezza(sotto_con_mobili, false) <= w;
    QList<const Voce*> sopra, sotto;
    for (const Voce* v : visibili) {
        const bool giu = v->posto == Posto::Vista || (v->posto == Posto::Mobile && mobili_sotto);
        (giu ? sotto : sopra) << v;
    }
    metti(sopra, 0, false);
    if (sotto.isEmpty()) return 1;
    metti(sotto, m_riga, false);
    return 2;
}

}  // namespace zok
