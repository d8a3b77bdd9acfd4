#pragma once
// The two canvases of the award matrix: the column header and the body.

#include <QWidget>

namespace zok {

class AwardsWindow;

class AwardsHeader : public QWidget {
public:
    explicit AwardsHeader(AwardsWindow* w, QWidget* parent);
protected:
    void paintEvent(QPaintEvent*) override;
    // The whole name of a column drawn cut.
    bool event(QEvent* e) override;
private:
    AwardsWindow* m_w;
};

class AwardsBody : public QWidget {
public:
    explicit AwardsBody(AwardsWindow* w, QWidget* parent);
protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
private:
    AwardsWindow* m_w;
};

}  // namespace zok
