#include "gui/tooltip.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QWidget>

namespace zok {

_Tooltip::_Tooltip(QWidget* widget, const QString& text) : QObject(widget), m_widget(widget), m_testo(text) {
    widget->installEventFilter(this);
}

_Tooltip::~_Tooltip() { hide(); }

bool _Tooltip::eventFilter(QObject* o, QEvent* e) {
    if (o == m_widget) {
        if (e->type() == QEvent::Enter) show();
        else if (e->type() == QEvent::Leave || e->type() == QEvent::Hide) hide();
    }
    return false;
}

void _Tooltip::show() {
    if (m_finestra) return;
    auto* f = new QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->setAttribute(Qt::WA_ShowWithoutActivating);
    auto* lay = new QHBoxLayout(f);
    lay->setContentsMargins(0, 0, 0, 0);
    auto* l = new QLabel(m_testo, f);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    l->setStyleSheet(QStringLiteral("QLabel { color: white; background: #1A365D; font-family: Arial; font-size: 9pt;"
                                    " border: 1px solid #0F2440; padding: 3px 6px; }"));
    // Lines wrap at 260 px of text; the label adds its padding and border.
    l->setMaximumWidth(260 + 2 * 6 + 2);
    lay->addWidget(l);
    f->adjustSize();
    f->move(m_widget->mapToGlobal(QPoint(0, 0)) + QPoint(20, -28));
    f->show();
    m_finestra = f;
}

void _Tooltip::hide() {
    if (m_finestra) {
        m_finestra->close();
        m_finestra = nullptr;
    }
}

_Tooltip* _tip(QWidget* widget, const QString& text) {
    if (!widget) return nullptr;
    if (auto* t = widget->findChild<_Tooltip*>(QString(), Qt::FindDirectChildrenOnly)) {
        t->imposta_testo(text);
        return t;
    }
    return new _Tooltip(widget, text);
}

}  // namespace zok
