// The first-run wizard, the preferences of the active profile, and the legacy
// settings file in the home folder.
#include "gui/main_window.h"

#include "config.h"
#include "reports/report_settings.h"
#include <nlohmann/json.hpp>
#include "gui/dialogs/preferenze_profilo_dialog.h"
#include "gui/dialogs/wizard_dialog.h"
#include "platform/prompts.h"
#include "utils/diagnostica.h"
#include "utils/profilo_legacy.h"

#include <QFileInfo>
#include <QLineEdit>

namespace zok {

void BrannocApp::_wizard_primo_avvio(const QString& prefill_call, const QString& prefill_loc) {
    WizardDialog d(this, prefill_call, prefill_loc);
    d.exec();
    if (!d.risultato()) return;
    ProfileRecord p = *d.risultato();
    const QString nome = testo_profilo(p, "nome");
    Profili profili = Profili::object();
    profili[nome.toStdString()] = p;
    _salva_profili(profili);  // a failure is reported; the profile still applies for this run
    _applica_profilo(p);
}

void BrannocApp::apri_preferenze() {
    if (!profilo_attivo || profilo_attivo->isEmpty()) {
        prompter().avviso(this, T("attenzione"),
                          QStringLiteral("Seleziona o crea un profilo operatore prima di impostare le preferenze."));
        return;
    }
    const Profili profili = _carica_profili();
    const auto it = profili.find(profilo_attivo->toStdString());
    PreferenzeDialog d(*this, *profilo_attivo, it != profili.end() ? *it : ProfileRecord::object());
    d.exec();
}

void BrannocApp::salva_profilo() {
    ValoriLegacy v;
    v.callsign = entry_owner ? entry_owner->text() : QString();
    v.lingua = var_lingua;
    v.note_op = entry_details ? entry_details->text() : QString();
    v.tema = var_tema;
    const Qt::WindowStates s = windowState();
    v.window_state = s & Qt::WindowMinimized   ? QStringLiteral("iconic")
                     : s & Qt::WindowMaximized ? QStringLiteral("zoomed")
                                               : QStringLiteral("normal");
    QString errore;
    if (!scrivi_file_atomico(profilo_path, json_in_testo(oggetto_legacy(v, chiavi_report_legacy(*this))), &errore)) {
        prompter().errore(this, QStringLiteral("Errore"), T("err_profilo") + errore);
        return;
    }
    prompter().informazione(this, QStringLiteral("Profilo"), T("ok_profilo_new"));
}

namespace {

class VersoFinestra : public DestinazioneLegacy {
public:
    explicit VersoFinestra(BrannocApp& w) : m_w(w) {}
    void callsign(const QString& c) override { m_w.entry_owner->setText(c); }
    void note_op(const QString& n) override { m_w.entry_details->setText(n); }
    void tema(const QString& t) override { m_w._set_tema(t); }
    bool report(const nlohmann::ordered_json& file) override { return leggi_chiavi_report(m_w, file); }
    void lingua(const QString& l) override { m_w._set_lingua(l); }

private:
    BrannocApp& m_w;
};

}  // namespace

void BrannocApp::carica_profilo() {
    VersoFinestra verso(*this);
    EsitoLegacy e;
    try {
        e = carica_legacy(profilo_path, QFileInfo::exists(profili_path), verso);
    } catch (...) {
        nota_eccezione(zok_gui(), "legacy settings");
        return;
    }
    if (e.finestra == StatoFinestraLegacy::Normale) _massimizza_avvio = false;
    else if (e.finestra == StatoFinestraLegacy::Massimizza) after(10, [this] { _massimizza(); });
}

}  // namespace zok
