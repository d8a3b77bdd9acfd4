#pragma once
// The merge window: two or more ADIF or Cabrillo files joined into one list,
// de-duplicated and sorted, then loaded as the log or saved as ADIF. Modal.

#include "utils/unisci.h"

#include <QDialog>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace zok {

class UnisciDialog : public QDialog {
    Q_OBJECT
public:
    explicit UnisciDialog(QWidget* parent);

    QStringList files;
    std::optional<QsoList> risultato_qsos;
    std::optional<QString> risultato_nome;

    QList<QLabel*> labels_file;
    QWidget* listbox_frame = nullptr;
    QLabel* lbl_count = nullptr;
    QCheckBox* var_dedup_esatto = nullptr;
    QCheckBox* var_dedup_60s = nullptr;
    QLineEdit* entry_tol_sec = nullptr;
    QCheckBox* var_sort = nullptr;
    QLineEdit* entry_nome = nullptr;
    QPlainTextEdit* txt_log = nullptr;
    QPushButton *btn_aggiungi = nullptr, *btn_aggiungi_cbr = nullptr, *btn_rimuovi = nullptr;
    QPushButton *btn_carica = nullptr, *btn_salva = nullptr;

    void aggiungi_file();
    void aggiungi_cbr();
    void rimuovi_ultimo();
    void _aggiorna_lista();
    void _log(const QString& testo);
    void unisci(bool salva);
    // The callsign question over the files that were read: the callsign to
    // use, or no value when there is nothing to choose.
    RispostaCallsign _chiedi_callsign(const QList<const FileUnione*>& letti);

private:
    void _aggiungi(const QStringList& scelti);
    QString _nome_predefinito() const;
    QVBoxLayout* m_lista = nullptr;
};

}  // namespace zok
