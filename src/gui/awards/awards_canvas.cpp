#include "gui/awards/awards_canvas.h"

#include "gui/awards/awards_window.h"
#include "gui/widgets.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>

namespace zok {

AwardsHeader::AwardsHeader(AwardsWindow* w, QWidget* parent) : QWidget(parent), m_w(w) {
    setFixedHeight(AwardsWindow::HDR_H);
    setAutoFillBackground(false);
}

void AwardsHeader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    m_w->_draw_header(p);
}

bool AwardsHeader::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* he = static_cast<QHelpEvent*>(e);
        const QString t = m_w->testo_tip_intestazione(he->pos());
        if (t.isEmpty()) QToolTip::hideText();
        else QToolTip::showText(he->globalPos(), tooltip_semplice(t), this);
        return true;
    }
    return QWidget::event(e);
}

AwardsBody::AwardsBody(AwardsWindow* w, QWidget* parent) : QWidget(parent), m_w(w) {
    setMouseTracking(true);
}

void AwardsBody::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    m_w->_draw_body(p, e->rect());
}

void AwardsBody::mouseMoveEvent(QMouseEvent* e) {
    m_w->_hover(e->position().toPoint(), e->globalPosition().toPoint());
}

void AwardsBody::leaveEvent(QEvent*) { m_w->_hide_tip(); }

}  // namespace zok
