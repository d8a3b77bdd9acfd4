// The field accessors other windows use and the QSO editor's entry points.
#include "gui/main_window.h"
#include "gui/widgets.h"

#include "config.h"
#include "gui/dialogs/qso_editor.h"
#include "gui/qso_table_model.h"
#include "platform/prompts.h"
#include "utils/modifica_qso.h"

#include <QItemSelectionModel>
#include <QTableView>
#include <QTimer>

namespace zok {

QString BrannocApp::_get_campo_qso(const QsoRecord& q, const QString& key) { return get_campo_qso(q, key); }

void BrannocApp::_set_campo_qso(QsoRecord& q, const QString& key, const QString& val) { set_campo_qso(q, key, val); }

void BrannocApp::apri_editor_qso(std::optional<int> idx) {
    const QsoList& attiva = _qsos_attivi();
    if (attiva.isEmpty()) {
        prompter().informazione(this, T("ed_ttl"), T("ed_no_qso"));
        return;
    }
    int i = 0;
    if (idx) {
        i = *idx;
    } else if (const QsoList sel = _qso_selezionati(); !sel.isEmpty()) {
        i = std::max(0, int(attiva.indexOf(sel.first())));
    }
    i = std::clamp(i, 0, int(attiva.size()) - 1);
    auto* ed = new QsoEditorDialog(this, attiva, i);
    // On top for its first moments, so that it does not open behind.
    in_primo_piano_per(ed, 300);
    ed->show();
    ed->raise();
    ed->activateWindow();
}

bool BrannocApp::_apri_editor_su_record(const QsoPtr& q) {
    const int i = q ? int(_qsos_attivi().indexOf(q)) : -1;
    if (i < 0) return false;
    apri_editor_qso(i);
    return true;
}

void BrannocApp::_on_tree_double(int riga) {
    if (!_modello_tree) return;
    const QsoPtr q = _modello_tree->record(riga);
    if (!q) return;
    // The row's record, wherever a change since the refresh put it.
    const QsoList& attiva = _qsos_attivi();
    const int i = _modello_tree->indice(riga);
    if (i >= 0 && i < attiva.size() && attiva[i] == q) apri_editor_qso(i);
    else _apri_editor_su_record(q);
}

}  // namespace zok
