#pragma once
// The pop-up of a possible new DXCC: a borderless window at the bottom right
// of the screen that fades in, stays 3.5 s, fades out and goes; a click
// closes it at once.

#include "net/dxcluster.h"
#include "platform/pianificatore.h"

#include <QWidget>

namespace zok {

class ToastDxcc : public QWidget {
    Q_OBJECT
public:
    ToastDxcc(const dxcluster::DxSpot& s, const QString& prefisso, QWidget* parent);
    void avvia();
    QString testo() const;  // the three lines, for tests
    double opacita() const { return m_opacita; }

protected:
    void mousePressEvent(QMouseEvent* e) override;

private:
    void _entra();
    void _esci();
    QStringList m_righe;
    double m_opacita = 0.0;
};

}  // namespace zok
