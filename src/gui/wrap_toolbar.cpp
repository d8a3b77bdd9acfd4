#include "gui/wrap_toolbar.h"
#include "gui/widgets.h"

#include "gui/theme_manager.h"

#include <QLabel>
#include <algorithm>

namespace zok {

_FlowLayout::_FlowLayout(QWidget* parent, int altezza_riga, int spazio)
    : QLayout(parent), m_riga(altezza_riga), m_spazio(spazio) {
    setContentsMargins(0, 0, 0, 0);
}

_FlowLayout::~_FlowLayout() {
    while (QLayoutItem* it = takeAt(0)) delete it;
}

void _FlowLayout::addItem(QLayoutItem* item) { m_items.append(item); }

QLayoutItem* _FlowLayout::takeAt(int i) {
    if (i < 0 || i >= m_items.size()) return nullptr;
    return m_items.takeAt(i);
}

QSize _FlowLayout::minimumSize() const {
    QSize s(0, m_riga);
    for (QLayoutItem* it : m_items) s = s.expandedTo(QSize(it->sizeHint().width(), m_riga));
    return s + QSize(2 * PX, 0);
}

QSize _FlowLayout::sizeHint() const {
    int w = 2 * PX;
    for (QLayoutItem* it : m_items) w += it->sizeHint().width() + m_spazio;
    return QSize(w, m_riga);
}

void _FlowLayout::setGeometry(const QRect& r) {
    QLayout::setGeometry(r);
    disponi(r, true);
}

int _FlowLayout::disponi(const QRect& r, bool applica) const {
    const int w = r.width();
    if (w < 10) return m_riga;
    int necessaria = 2 * PX;
    for (QLayoutItem* it : m_items) necessaria += it->sizeHint().width() + m_spazio;
    if (necessaria <= w) {
        // One line: every item centred in the strip; the right-hand group, if
        // any, from the right edge.
        const int primo_destra = int(m_items.size()) - std::clamp(m_a_destra, 0, int(m_items.size()));
        int x = r.x() + PX;
        for (int i = 0; i < m_items.size(); ++i) {
            if (i == primo_destra) {
                int resto = 0;
                for (int k = i; k < m_items.size(); ++k) resto += m_items[k]->sizeHint().width() + m_spazio;
                x = std::max(x, r.x() + w - PX - resto);
            }
            const QSize s = m_items[i]->sizeHint();
            if (applica)
                m_items[i]->setGeometry(QRect(QPoint(x + m_spazio / 2, r.y() + (m_riga - s.height()) / 2), s));
            x += s.width() + m_spazio;
        }
        return m_riga;
    }
    // Wrapped: lines of the tallest item, a separator never starting a line.
    int x = PX, y = PY, riga = 0;
    for (QLayoutItem* it : m_items) {
        const QSize s = it->sizeHint();
        const int largo = s.width() + m_spazio;
        const bool separatore = it->widget() && it->widget()->property("separatore").toBool();
        if (!separatore && x + largo > w - PX && x > PX) {
            x = PX;
            y += riga + m_spazio;
            riga = 0;
        }
        if (applica) it->setGeometry(QRect(QPoint(r.x() + x, r.y() + y), s));
        x += largo;
        riga = std::max(riga, s.height());
    }
    return y + riga + PY + 2;
}

_WrapToolbar::_WrapToolbar(QWidget* parent) : QWidget(parent), m_layout(new _FlowLayout(this, 44, 4)) {
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

void _WrapToolbar::aggiungi(QWidget* w) {
    w->setParent(this);
    m_layout->addWidget(w);
}

QWidget* _WrapToolbar::aggiungi_separatore() {
    auto* sep = new QLabel(this);
    sep->setFixedSize(1, 32);
    sep->setProperty("separatore", true);
    theme_manager().registra(sep, [](bool d) {
        return QStringLiteral("background: %1;").arg(theme::Token{"#B0BBC8", "#2A2A2A"}.per(d));
    });
    m_layout->addWidget(sep);
    return sep;
}

void _WrapToolbar::svuota() { svuota_layout(m_layout); }

}  // namespace zok
