#pragma once
// The first-run wizard: the seven entries of the first operator profile.

#include "utils/log_profili.h"

#include <QDialog>
#include <QHash>
#include <optional>

class QLineEdit;

namespace zok {

class WizardDialog : public QDialog {
    Q_OBJECT
public:
    WizardDialog(QWidget* parent, const QString& prefill_call, const QString& prefill_loc);

    QLineEdit* campo(const QString& chiave) const { return m_campi.value(chiave); }
    // Create: checks name and call, builds the record and closes.
    void crea();
    // The new profile (Editor: no type, no official log, marked default).
    const std::optional<ProfileRecord>& risultato() const { return m_risultato; }

private:
    QHash<QString, QLineEdit*> m_campi;
    std::optional<ProfileRecord> m_risultato;
};

}  // namespace zok
