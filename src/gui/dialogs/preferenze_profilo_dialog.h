#pragma once
// The preferences of the active profile: start-up (last log, post-open check,
// default profile) and appearance (theme, language, row colouring).

#include "utils/log_profili.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QRadioButton;

namespace zok {

class BrannocApp;

class PreferenzeDialog : public QDialog {
    Q_OBJECT
public:
    PreferenzeDialog(BrannocApp& app, const QString& nome, const ProfileRecord& profilo);

    QCheckBox* cb_apri_ultimo = nullptr;
    QLabel* lbl_ultimo_log = nullptr;
    QCheckBox* cb_controlla = nullptr;
    QCheckBox* cb_predefinito = nullptr;
    QCheckBox* cb_colora = nullptr;
    QRadioButton* rb_tema(const QString& valore) const;    // "System", "Dark", "Light"
    QRadioButton* rb_lingua(const QString& valore) const;  // "IT", "EN"
    QString tema() const;
    QString lingua() const;

    // Save: stores, applies and closes; the window stays open when the file
    // could not be written.
    void salva();

private:
    BrannocApp& m_app;
    QString m_nome;
    QList<QRadioButton*> m_temi, m_lingue;
};

}  // namespace zok
