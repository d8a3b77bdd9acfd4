#pragma once
// The old log editor: every QSO of the log in a spreadsheet-like table, one
// column per field, edited in place. Not modal: each row holds its record,
// found afresh in the log by every action.

#include "utils/qso_record.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QTableView;

namespace zok {

class BrannocApp;
class ModelloEditorVecchio;

class EditorVecchioWindow : public QWidget {
    Q_OBJECT
public:
    EditorVecchioWindow(QWidget* parent, BrannocApp* app);
    ~EditorVecchioWindow() override;

    QPointer<BrannocApp> app_ref;
    // The columns, fixed when the window opens.
    const QStringList& colonne() const { return m_colonne; }
    // The records of the rows, in the table's current order.
    const QsoList& righe() const { return m_righe; }
    bool modificato() const { return m_modificato; }

    QTableView* tree = nullptr;
    QLabel* lbl_info = nullptr;  // "N QSO — file" (its tooltip holds the whole text)
    const QString& testo_info() const { return m_testo_info; }
    QHash<QString, QPushButton*> pulsanti;  // by text key

    // The heading command: sorts the rows by a column.
    void _sort_preview(int colonna);
    // Selects the rows of these records (table order) and nothing else.
    void seleziona(const QsoList& qsos);
    QsoList selezionati();

    void modifica();
    void cancella();
    void duplica();
    void imposta_colonna();
    void normalizza();
    void su();
    void giu();
    void applica();
    void esporta_selezionati();
    void esporta_cbr();
    void importa_cbr();
    void chiudi();

    // The edit and set-column windows while they are open (tests fill them).
    QPointer<QWidget> dialogo_aperto;

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    void _ricarica(const QsoList& selezione = {});
    void _cambiato(const QsoList& selezione = {});
    void _aggiorna_titolo();
    void _scrivi_info();
    QString m_testo_info;
    void _porta_avanti();
    void _sposta(int verso);
    // The selected records still in the log; reloads the table when a row's
    // record has left it.
    QsoList _selezionati_vivi();
    void _log_cambiato_altrove();

    QStringList m_colonne;
    QsoList m_righe;
    bool m_modificato = false;
    bool m_in_azione = false;
    ModelloEditorVecchio* m_modello = nullptr;
};

}  // namespace zok
