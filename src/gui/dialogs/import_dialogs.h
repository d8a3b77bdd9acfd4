#pragma once
// The smart ADIF import's preview window: the file's figures, the selection
// list (up to MAX_SELEZIONE_IMPORT records), add or replace, duplicate skip.

#include "utils/importa.h"

#include <QDialog>
#include <QList>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace zok {

class ImportAdifDialog : public QDialog {
    Q_OBJECT
public:
    // What Import does with the candidates; true when the import went through
    // (the window then closes).
    using Esegui = std::function<bool(const QsoList& candidati, bool aggiungi, bool salta_dup)>;

    // Run after Import went through and the window closed (the field review
    // and the summary).
    std::function<void()> dopo_chiusura;

    ImportAdifDialog(QWidget* parent, QsoList records, const QString& path, int righe_log, Esegui esegui);

    // The candidates: the included records in file order (every record without
    // the list).
    QsoList candidati() const;
    bool aggiungi() const;
    bool salta_dup() const;

    void _toggle(int riga);
    void _tutti(bool inclusi);
    void _aggiorna_sel();
    // The Import button.
    void _esegui();

    // Controls (null when not shown).
    QTableWidget* tabella = nullptr;
    QPushButton* btn_tutti = nullptr;
    QPushButton* btn_nessuno = nullptr;
    QLabel* lbl_selezionati = nullptr;
    QLabel* lbl_troppi = nullptr;
    QRadioButton* rb_aggiungi = nullptr;
    QRadioButton* rb_sostituisci = nullptr;
    QCheckBox* chk_dup = nullptr;
    QPushButton* btn_importa = nullptr;
    QPushButton* btn_annulla = nullptr;

private:
    QsoList m_records;
    QList<bool> m_inclusi;
    Esegui m_esegui;
};

}  // namespace zok
