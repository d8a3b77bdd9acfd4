#pragma once
// The filter window: narrows a list of QSOs by date range, band, mode and
// satellite. It only reads the list it was given; its answer is `risultato`.

#include "utils/qso_record.h"

#include <QDate>
#include <QDialog>
#include <optional>

class QComboBox;
class QLineEdit;

namespace zok {

class FiltriDialog : public QDialog {
    Q_OBJECT
public:
    FiltriDialog(QWidget* parent, const QsoList& qsos_tutti);

    static std::optional<QDate> _parse_data(const QString& testo);
    void applica();
    void nessun_filtro();

    const QsoList qsos_tutti;
    // No value while open and after a close without a choice.
    std::optional<QsoList> risultato;

    QLineEdit* entry_da = nullptr;
    QLineEdit* entry_a = nullptr;
    QComboBox* var_banda = nullptr;
    QComboBox* var_modo = nullptr;
    QComboBox* _opt_sat = nullptr;  // the chosen satellite is its current text
    QLineEdit* entry_sat = nullptr;
};

}  // namespace zok
