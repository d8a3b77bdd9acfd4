#pragma once
// Sets one field to one value in every QSO of the log, after a confirmation.

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace zok {

class BrannocApp;

class ImpostaColonnaDialog : public QDialog {
    Q_OBJECT
public:
    explicit ImpostaColonnaDialog(BrannocApp* app);
    QComboBox* scelta_campo() const { return m_campo; }
    QLineEdit* entry_valore() const { return m_valore; }
    // The button: asks, then writes and closes; on No the window stays open.
    void applica();

private:
    BrannocApp* m_app;
    QComboBox* m_campo = nullptr;
    QLineEdit* m_valore = nullptr;
};

}  // namespace zok
