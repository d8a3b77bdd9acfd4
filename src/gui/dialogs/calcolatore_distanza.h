#pragma once
// The distance and bearing calculator between two Maidenhead locators, with
// the bearing drawn on a compass.

#include <QDialog>
#include <QWidget>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace zok {

class BussolaWidget : public QWidget {
    Q_OBJECT
public:
    explicit BussolaWidget(QWidget* parent = nullptr);
    void imposta(std::optional<double> gradi);
    std::optional<double> gradi() const { return m_gradi; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::optional<double> m_gradi;
};

class CalcolatoreDistanzaDialog : public QDialog {
    Q_OBJECT
public:
    // `mio` prefills the own locator, `altro` the other one.
    CalcolatoreDistanzaDialog(QWidget* parent, const QString& mio, const QString& altro);
    void calcola();
    void inverti();

    QLineEdit* entry_mio = nullptr;
    QLineEdit* entry_altro = nullptr;
    QLabel* lbl_distanza = nullptr;
    QLabel* lbl_bearing = nullptr;
    QLabel* lbl_errore = nullptr;
    QPushButton* btn_inverti = nullptr;
    QPushButton* btn_calcola = nullptr;
    BussolaWidget* bussola = nullptr;
};

}  // namespace zok
