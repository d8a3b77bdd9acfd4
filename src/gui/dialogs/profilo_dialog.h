#pragma once
// The profile editor: the type switch and the 27 entries of an operator
// profile. Its result is a copy of the record it was given, so keys it does
// not show survive.

#include "utils/log_profili.h"

#include <QDialog>
#include <QHash>
#include <optional>

class QLineEdit;
class QPushButton;

namespace zok {

class ProfiloDialog : public QDialog {
    Q_OBJECT
public:
    // One entry row: key, text key of the label (or a fixed label when the key
    // is not in the text table), hint text, masked, with a browse button.
    struct Riga {
        const char* chiave;
        const char* etichetta;
        const char* suggerimento;
        bool mascherata;
        bool sfoglia;
    };
    static const QList<Riga>& righe();

    ProfiloDialog(QWidget* parent, const QString& titolo, const ProfileRecord& dati);

    QLineEdit* campo(const QString& chiave) const { return m_campi.value(chiave); }
    QPushButton* bottone_tipo(const QString& tipo) const;  // "Editor" or "Logger"
    QString tipo() const;
    // Confirm: checks name and call, builds the result and closes.
    void conferma();
    const std::optional<ProfileRecord>& risultato() const { return m_risultato; }

private:
    void sfoglia(const QString& chiave);

    ProfileRecord m_dati;
    QHash<QString, QLineEdit*> m_campi;
    QPushButton* m_editor = nullptr;
    QPushButton* m_logger = nullptr;
    std::optional<ProfileRecord> m_risultato;
};

}  // namespace zok
