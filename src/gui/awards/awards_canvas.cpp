#include "gui/awards/awards_canvas.h"

#include "gui/awards/awards_window.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>

namespace zok {

AwardsHeader::AwardsHeader(AwardsWindow* w, QWidget* parent) : QWidget(parent), m_w(w) {
    setFixedHeight(AwardsWindow::HDR_H);
    setAutoFillBackground(false);
}

void AwardsHeader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    m_w->_draw_header(p);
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
