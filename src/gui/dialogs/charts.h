#pragma once
// The activity charts window: bar charts of the QSOs per year, per calendar
// month and per month of each year, painted with plain shapes.

#include "reports/report_settings.h"
#include "utils/qso_record.h"

#include <QDialog>
#include <QList>
#include <QMap>
#include <QRect>
#include <QStringList>
#include <QWidget>
#include <functional>

class QTabWidget;
class QPushButton;

namespace zok {

// The counts of a list by its 8-character dates.
struct ConteggiGrafici {
    QMap<QString, int> per_anno;       // "2024"
    QMap<int, int> per_mese;           // 1..12, 0 for a month that is not two digits
    QMap<QString, int> per_anno_mese;  // "2024-03", "2024-00"
    QStringList nomi_mesi;
};

// Where everything of one bar chart goes, on the 760 x 340 canvas.
struct GeometriaBarre {
    int b = 0, g = 0, massimo = 0;
    QList<QRect> barre;          // left, top, width and height of each bar
    QList<int> griglia_y;        // the six grid lines, from the bottom
    QList<int> griglia_valori;   // and their values
    bool etichette_ruotate = false;
};
GeometriaBarre geometria_barre(const QList<int>& conteggi);

// One bar chart.
class BarreCanvas : public QWidget {
    Q_OBJECT
public:
    BarreCanvas(QWidget* parent, QList<QPair<QString, int>> dati, std::function<QString(const QString&)> label_fn,
                const QColor& colore, const QString& titolo);
    const QList<QPair<QString, int>>& dati() const { return m_dati; }
    QString etichetta(int i) const { return m_label(m_dati[i].first); }
    QColor colore() const { return m_colore; }
    QString titolo() const { return m_titolo; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QList<QPair<QString, int>> m_dati;
    std::function<QString(const QString&)> m_label;
    QColor m_colore;
    QString m_titolo;
};

class GraficiDialog : public QDialog {
    Q_OBJECT
public:
    GraficiDialog(QWidget* parent, const QsoList& qsos, const MappaColori& colori_pdf);
    ConteggiGrafici _conta() const;
    BarreCanvas* _barra_canvas(QWidget* parent, const QList<QPair<QString, int>>& dati_ord,
                               std::function<QString(const QString&)> label_fn, const QColor& colore,
                               const QString& title);
    QTabWidget* tabs = nullptr;
    QList<BarreCanvas*> grafici;
    QPushButton* btn_chiudi = nullptr;

private:
    QsoList qsos;
    MappaColori colori_pdf;
};

}  // namespace zok
