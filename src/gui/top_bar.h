#pragma once
// The log area's top bar: its layout and the labels that share it.
//
// One 36-pixel line when everything fits: the left-hand group from the left
// edge, the right-hand group (filter line, reset, search) ending at the right
// edge. Otherwise two lines: the log's title and status with the right-hand
// group on the first, the view and selection controls on the second (the
// view switches move up to the first line when the second has no room for
// them). Where each control sits depends on the bar's width alone: the
// status labels take a share of the width, never the width of their text.

#include <QLabel>
#include <QLayout>
#include <QList>

namespace zok {

// A label that draws its text cut with "…" where it does not fit, keeps a
// size of its own whatever its text, and shows the whole text as its tooltip
// while it is cut (as plain text, whatever it holds).
class EtichettaElisa : public QLabel {
    Q_OBJECT
public:
    explicit EtichettaElisa(QWidget* parent = nullptr, int larghezza_minima = 40);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The last `caratteri` characters stay whole where the text is cut (a
    // status whose end, such as a port, must stay in view): the cut falls
    // before them.
    void imposta_coda_intera(qsizetype caratteri);
    // Whether the text is cut at the label's present width.
    bool elisa() const;
    // The text as drawn.
    QString testo_visibile() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    bool event(QEvent* e) override;

private:
    int m_minima;
    qsizetype m_coda = 0;
};

class _BarraLogLayout : public QLayout {
public:
    enum class Posto {
        Sinistra,  // first line, from the left
        Vista,     // second line (one line: after the left-hand group)
        Mobile,    // the view switches: second line when it has room, else first
        Destra,    // first line, ending at the right edge
    };
    // An elastic item (a status label) takes a share of the width left over:
    // at least `minimo` (`minimo_una_riga` when everything shares one line),
    // at most `massimo` when not 0, by `peso`.
    struct Elastico {
        int minimo = 40;
        int minimo_una_riga = 120;
        int massimo = 0;
        int peso = 1;
    };

    explicit _BarraLogLayout(QWidget* parent, int altezza_riga = 36, int spazio = 4);
    ~_BarraLogLayout() override;
    void aggiungi(QWidget* w, Posto p);
    void aggiungi_elastico(QWidget* w, Posto p, Elastico e);

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_voci.size()); }
    QLayoutItem* itemAt(int i) const override;
    QLayoutItem* takeAt(int i) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& r) override;

    // Number of lines at a width.
    int righe(int larghezza) const;

    static constexpr int PX = 4;

private:
    struct Voce {
        QLayoutItem* item;
        Posto posto;
        bool elastico;
        Elastico e;
    };
    // Lays out at width `w`: the lines used, and (with `applica`) the geometry.
    int disponi(const QRect& r, bool applica) const;
    int fisso(const Voce& v) const;
    QList<Voce> m_voci;
    int m_riga;
    int m_spazio;
};

}  // namespace zok
