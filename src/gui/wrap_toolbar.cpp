#include "gui/wrap_toolbar.h"

#include "gui/theme_manager.h"

#include <QLabel>
#include <algorithm>

namespace zok {

_FlowLayout::_FlowLayout(QWidget* parent, int altezza_riga, int spazio)
    : QLayout(parent), m_riga(altezza_riga), m_spazio(spazio) {
    setContentsMargins(6, 0, 6, 0);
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
    for (QLayoutItem* it : m_items) s = s.expandedTo(QSize(it->minimumSize().width(), m_riga));
    const QMargins m = contentsMargins();
    return s + QSize(m.left() + m.right(), 0);
}

QSize _FlowLayout::sizeHint() const {
    int w = 0;
    for (QLayoutItem* it : m_items) w += it->sizeHint().width() + m_spazio;
    const QMargins m = contentsMargins();
    return QSize(w + m.left() + m.right(), m_riga);
}

void _FlowLayout::setGeometry(const QRect& r) {
    QLayout::setGeometry(r);
    disponi(r, true);
}

int _FlowLayout::disponi(const QRect& r, bool applica) const {
    const QMargins m = contentsMargins();
    const int sinistra = r.x() + m.left();
    const int destra = r.x() + std::max(r.width(), 1) - m.right();
    int x = sinistra;
    int y = r.y();
    for (QLayoutItem* it : m_items) {
        const QSize s = it->sizeHint();
        if (x > sinistra && x + s.width() > destra) {
            x = sinistra;
            y += m_riga;
        }
        if (applica) it->setGeometry(QRect(QPoint(x, y + (m_riga - s.height()) / 2), s));
        x += s.width() + m_spazio;
    }
    return y + m_riga - r.y();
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
    theme_manager().registra(sep, [](bool d) {
        return QStringLiteral("background: %1;").arg(theme::Token{"#B0BBC8", "#2A2A2A"}.per(d));
    });
    m_layout->addWidget(sep);
    return sep;
}

void _WrapToolbar::svuota() {
    while (QLayoutItem* it = m_layout->takeAt(0)) {
        if (QWidget* w = it->widget()) w->deleteLater();
        delete it;
    }
}

}  // namespace zok
