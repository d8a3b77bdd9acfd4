#pragma once
// The toolbar strip: one 44-pixel line of buttons when they fit, wrapped onto
// further lines when the window is narrower.

#include <QLayout>
#include <QList>
#include <QWidget>

namespace zok {

class _FlowLayout : public QLayout {
public:
    explicit _FlowLayout(QWidget* parent, int altezza_riga, int spazio);
    ~_FlowLayout() override;
    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int i) const override { return m_items.value(i); }
    QLayoutItem* takeAt(int i) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return disponi(QRect(0, 0, w, 0), false); }
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& r) override;
    // The last `n` items sit at the right edge while everything fits on one line.
    void imposta_a_destra(int n) { m_a_destra = n; }

    // End padding and vertical padding of a wrapped strip.
    static constexpr int PX = 4;
    static constexpr int PY = 5;

private:
    int disponi(const QRect& r, bool applica) const;
    QList<QLayoutItem*> m_items;
    int m_riga;
    int m_spazio;
    int m_a_destra = 0;
};

class _WrapToolbar : public QWidget {
    Q_OBJECT
public:
    explicit _WrapToolbar(QWidget* parent = nullptr);
    void aggiungi(QWidget* w);
    // An empty 1x32 label as a divider between button groups.
    QWidget* aggiungi_separatore();
    // Removes and deletes every item (before a rebuild).
    void svuota();
    int conta() const { return m_layout->count(); }

private:
    _FlowLayout* m_layout;
};

}  // namespace zok
