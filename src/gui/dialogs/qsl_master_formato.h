#pragma once
// The custom label-format dialog of the label window: a name and the nine
// values of a sheet; Apply hands the format to the window and closes.

#include "qsl/qsl_etichette.h"

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;

namespace zok {

class FormatoCustomDialog : public QDialog {
    Q_OBJECT
public:
    // `applica` receives the display name and the format when the values read.
    FormatoCustomDialog(QWidget* parent, std::function<void(const QString&, const LabelFormat&)> applica);

    QLineEdit *entry_nome, *entry_lw, *entry_lh, *entry_cols, *entry_rows, *entry_sin, *entry_sup, *entry_gap_o,
        *entry_gap_v;
    QLabel* lbl_info = nullptr;

    void _aggiorna_info();
    void _applica();

private:
    std::function<void(const QString&, const LabelFormat&)> m_applica;
};

}  // namespace zok
