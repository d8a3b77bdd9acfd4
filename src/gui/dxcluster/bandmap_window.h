#pragma once
// The band map: one column per band, the spots of the last hour placed by
// frequency, coloured by their mark and greyed as they age. A left click
// opens the nearest spot in the Add QSO window.

#include "net/dxcluster.h"
#include "platform/pianificatore.h"

#include <QPointer>
#include <QWidget>
#include <optional>
#include <vector>

class QPainter;
class QScrollArea;

namespace zok {

class DXClusterWindow;

// One drawn item: its area and, for a spot's box or text, the entry's key.
struct VoceDisegnata {
    QRect area;
    QString chiave;  // empty for headers, lines and labels
};

// Draws the band map of `bande` on a canvas `altezza` high, only the part
// `zona` (the whole canvas when it is null): the columns it crosses and the
// entries whose boxes reach it, found by frequency; an entry a later one
// covers whole is not drawn. The items of that part go to `voci` in drawing
// order. Entries older than an hour are dropped first.
void disegna_bandmap(QPainter& p, dxcluster::Bandmap& bm, const QStringList& bande, int altezza, qint64 adesso_s,
                     std::vector<VoceDisegnata>* voci, const QRect& zona = {});
// Every item of the columns da..a, as a full drawing would make them.
std::vector<VoceDisegnata> voci_colonne(const dxcluster::Bandmap& bm, const QStringList& bande, int altezza,
                                        qint64 adesso_s, int da, int a);
// The item nearest to `punto` (the later drawn wins a tie), if any.
std::optional<VoceDisegnata> voce_piu_vicina(const std::vector<VoceDisegnata>& voci, const QPoint& punto);

class TelaBandmap : public QWidget {
    Q_OBJECT
public:
    explicit TelaBandmap(DXClusterWindow* cluster, QWidget* parent);

Q_SIGNALS:
    void clic(const QPoint& punto);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    QPointer<DXClusterWindow> m_cluster;
};

class BandmapWindow : public QWidget {
    Q_OBJECT
public:
    explicit BandmapWindow(DXClusterWindow* cluster);
    // Resizes the canvas to the bands drawn and repaints it.
    void ridisegna();
    // A click at a canvas point: opens the nearest spot.
    void _bm_click_su(const QPoint& punto);
    TelaBandmap* _bmw_canvas = nullptr;
    QScrollArea* area = nullptr;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QPointer<DXClusterWindow> m_cluster;
};

}  // namespace zok
