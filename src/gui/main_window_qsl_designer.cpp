// The QSL card designer's launcher and the QSL menu's manager lookup.
#include "gui/main_window.h"

#include "config.h"
#include "gui/dialogs/qsl_designer.h"
#include "gui/dialogs/qsl_manager_dialog.h"
#include "platform/prompts.h"

#include <QLineEdit>

namespace zok {

using namespace Qt::StringLiterals;

void BrannocApp::apri_qsl_card_designer() {
    if (qsos_caricati.isEmpty()) {
        prompter().avviso(this, u"Attenzione"_s, T("warn_carica_prima"));
        return;
    }
    const QString stazione = entry_owner ? entry_owner->text().trimmed().toUpper() : QString();
    QSLCardDesignerDialog dlg(this, _qsos_attivi(), stazione, colori_pdf);
    dlg.raise();
    dlg.activateWindow();
    dlg.exec();
}

void BrannocApp::_hint_cerca_manager() {
    const QsoList sel = _qso_selezionati();
    if (!sel.isEmpty()) {
        const QsoList& attiva = _qsos_attivi();
        const int idx = int(attiva.indexOf(sel.first()));
        if (idx >= 0) {
            const QString call = attiva[idx]->get(campi::CALL).trimmed().toUpper();
            if (!call.isEmpty()) {
                if (_cerca_qsl_manager) _cerca_qsl_manager(call, idx);
                return;
            }
        }
    }
    prompter().informazione(this, u"🔍 Cerca QSL Manager"_s,
                            u"Seleziona un QSO nella griglia, poi:\n\n"
                            "  • Click DESTRO sul QSO → 'Cerca QSL Manager'\n\n"
                            "  • Oppure usa 'Stampa QSL' → 'Cerca manager QB2NWE'\n"
                            "    per cercare il manager di tutti i QSO selezionati in batch."_s);
}

}  // namespace zok
