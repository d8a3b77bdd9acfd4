#pragma once
// The field-confirmation window: the deduced country, DXCC number and
// continent of QSOs that lack a country, to tick, correct and apply; and
// its row editor.

#include "utils/arricchimento.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableView;

namespace zok {

class RigheConfermaModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RigheConfermaModel(QList<RigaConferma> righe, QObject* parent = nullptr);
    int rowCount(const QModelIndex& = {}) const override;
    int columnCount(const QModelIndex& = {}) const override;
    QVariant data(const QModelIndex& i, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    QList<RigaConferma>& righe() { return m_righe; }
    void riga_cambiata(int r);
    void tutte_cambiate();

private:
    QList<RigaConferma> m_righe;
};

// The row editor: country search and list, DXCC and continent entries.
class ModificaCampiDialog : public QDialog {
    Q_OBJECT
public:
    ModificaCampiDialog(QWidget* parent, const RigaConferma& riga, const PaesiDxcc& paesi);
    QLineEdit* cerca = nullptr;
    QListWidget* lista = nullptr;
    QLineEdit* dxcc = nullptr;
    QLineEdit* cont = nullptr;
    QPushButton* btn_ok = nullptr;
    QPushButton* btn_annulla = nullptr;
    void filtra();
    void scegli(const QString& nome);

private:
    const PaesiDxcc& m_paesi;
};

class ConfermaCampiDialog : public QDialog {
    Q_OBJECT
public:
    // `paesi` builds (once) the pick list for the row editor.
    ConfermaCampiDialog(QWidget* parent, QList<RigaConferma> righe, std::function<const PaesiDxcc&()> paesi);
    QList<RigaConferma>& righe() { return m_modello->righe(); }
    void clic(int riga);
    void tutti();
    void nessuno();
    // Opens the row editor modally; with `lavora_editor` set (tests), that
    // works the editor instead and answers whether OK was pressed.
    void modifica(int riga);
    std::function<bool(ModificaCampiDialog&)> prima_di_modifica;
    void applica();
    int risultato() const { return m_risultato; }

    QTableView* tabella = nullptr;
    QLabel* lbl_conteggio = nullptr;
    QPushButton* btn_tutti = nullptr;
    QPushButton* btn_nessuno = nullptr;
    QPushButton* btn_applica = nullptr;
    QPushButton* btn_chiudi = nullptr;

private:
    void aggiorna_conteggio();
    RigheConfermaModel* m_modello = nullptr;
    std::function<const PaesiDxcc&()> m_paesi;
    int m_risultato = 0;
};

}  // namespace zok
