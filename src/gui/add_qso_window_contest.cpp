// The Add QSO window's Contest mode: the contest head, bar and session
// (gui/contest/contest_aq) hosted in the two places the form keeps for them.
#include "gui/add_qso_window.h"
#include "gui/contest/contest_aq.h"
#include "gui/main_window.h"
#include "utils/diagnostica.h"

#include <QLineEdit>

namespace zok {

QString AddQsoWindow::_contest_nome() const { return _contest ? _contest->nome() : QString(); }

void AddQsoWindow::_crea_contest() {
    _contest = new ContestAq(m_app, this);
    _contest->pannello = {b4_titolo, b4_slot, b4_riepilogo, b4_lista, &_qb_rows};
    _contest->call_corrente = [this] { return _aq_call ? _aq_call->text() : QString(); };
    _contest->banda_corrente = [this] { return _aq_var_banda ? _aq_var_banda->get() : QString(); };
    _contest->modo_corrente = [this] { return _aq_var_modo ? _aq_var_modo->get() : QString(); };
    _contest->su_log = [this] { inserisci(); };
    _contest->pulisci_form = [this] {
        for (QLineEdit* e : {_aq_call, _aq_country, e_locator})
            if (e) e->clear();
        _country_auto = true;
    };
    // The stored keys; any failure gives the defaults.
    std::optional<ProfileRecord> profilo;
    if (m_app.profilo_attivo) {
        try {
            const Profili p = m_app._carica_profili();
            const auto it = p.find(m_app.profilo_attivo->toStdString());
            if (it != p.end() && it->is_object()) profilo = *it;
        } catch (...) {
            nota_eccezione(zok_gui(), "contest settings from the profile");
        }
    }
    _contest->leggi_profilo(profilo ? &*profilo : nullptr);
    _contest->costruisci(_contest_head, _contest_bar);
}

}  // namespace zok
