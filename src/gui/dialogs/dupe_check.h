#pragma once
// The duplicate finder: groups of QSOs that look like one contact logged more
// than once, ticks, deletion and its own undo. Not modal: every search reads
// the whole log afresh.

#include "theme.h"
#include "utils/duplicati.h"

#include <QPointer>
#include <QWidget>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace zok {

class BrannocApp;
class ModelloDuplicati;

class DuplicatiDialog : public QWidget {
    Q_OBJECT
public:
    DuplicatiDialog(QWidget* parent, BrannocApp* app_ref);
    ~DuplicatiDialog() override;

    QPointer<BrannocApp> app_ref;
    QList<GruppoDuplicati> gruppi_dup;

    // One table row: its group, its place in the group, its record and tick.
    struct Riga {
        int gruppo;
        int posizione;
        QsoPtr qso;
        bool sel = false;
    };
    const std::vector<Riga>& righe() const { return m_righe; }
    // The record a row id ("g2_0") shows, or null.
    QsoPtr _iid_to_qso(const QString& iid) const;
    // Whether a row is ticked.
    bool _sel(const QString& iid) const;
    int riga_di(const QString& iid) const;  // -1 when there is none

    QCheckBox *var_call = nullptr, *var_data = nullptr, *var_banda = nullptr, *var_modo = nullptr;
    QCheckBox* var_tolleranza = nullptr;
    QLineEdit* entry_minuti = nullptr;
    QLabel* lbl_risultato = nullptr;
    QTableView* tree = nullptr;
    QPushButton* btn_undo = nullptr;
    QPushButton *btn_cerca = nullptr, *btn_sel_tranne = nullptr, *btn_elimina = nullptr, *btn_chiudi = nullptr;

    void cerca();
    // A left click at a point of the table's viewport; true when it was
    // consumed (the tick and delete columns leave the selection alone).
    bool _on_click_tree(const QPoint& pos);
    void _seleziona_default();
    void elimina_selezionati();
    void _elimina_riga(const QString& iid);
    void _undo();
    void destroy();
    void _porta_avanti();
    int profondita_undo() const { return int(m_undo_stack.size()); }

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    // One deletion: the records taken out of the log and of the filtered view.
    struct Passo {
        RecordTolti log;
        RecordTolti vista;
        bool vista_filtrata = false;
    };
    void _elimina(const QsoList& qsos);
    void _salva_snapshot(Passo passo);
    void _imposta_risultato(const QString& testo, const theme::Token& colore);

    std::vector<Riga> m_righe;
    std::vector<Passo> m_undo_stack;
    ModelloDuplicati* m_modello = nullptr;
};

}  // namespace zok
