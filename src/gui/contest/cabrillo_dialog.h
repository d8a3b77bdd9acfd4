#pragma once
// The Cabrillo export dialog: the header values, then the file.

#include "utils/cabrillo.h"

#include <QDialog>
#include <QHash>
#include <optional>

class QComboBox;
class QFormLayout;
class QLineEdit;
class QPushButton;

namespace zok {

class BrannocApp;

class CabrilloExportDialog : public QDialog {
    Q_OBJECT
public:
    // `mio_call` fills the callsign and operators; `log_path` names the file
    // proposed. The old editor's form is smaller, has a Cancel button, and
    // after writing only confirms (it does not open the file).
    CabrilloExportDialog(QWidget* parent, QsoList qsos, const QString& mio_call, const QString& log_path,
                         bool forma_editor = false);

    // The entry of a header tag ("CALLSIGN", "CLUB", ...); the contest is a menu.
    QLineEdit* campo(const QString& tag) const { return m_campi.value(tag); }
    QComboBox* contest() const { return m_contest; }
    QPushButton* pulsante_genera() const { return m_genera; }
    IntestazioneCabrillo intestazione() const;

    // The button: asks for the file and writes it; true when written.
    bool genera_cbr();
    QString file_scritto() const { return m_scritto; }

private:
    QLineEdit* add_field(QFormLayout* form, const QString& etichetta, const QString& tag, const QString& iniziale,
                         const QString& segnaposto = QString());

    QsoList m_qsos;
    QString m_log_path;
    QHash<QString, QLineEdit*> m_campi;
    QComboBox* m_contest = nullptr;
    QPushButton* m_genera = nullptr;
    QString m_scritto;
    bool m_editor = false;
};

// The export of the log's active list (no list given) or of the given list:
// warns when there is nothing to export, else opens the dialog window-modal
// (it deletes itself when it closes) and answers it.
CabrilloExportDialog* esporta_cabrillo(BrannocApp& app, std::optional<QsoList> qsos = std::nullopt);

}  // namespace zok
