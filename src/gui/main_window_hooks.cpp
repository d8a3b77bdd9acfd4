// Commands whose windows and logic arrive with their own modules. Until then
// each shows one information box naming itself and changes nothing. A module
// takes a command over by defining it in its own file and deleting its line
// here (windows with a launcher install a factory instead: gui/lanciatori.h).
#include "gui/main_window.h"

#include "config.h"
#include "platform/prompts.h"

namespace zok {

void BrannocApp::_non_disponibile(const char* comando) {
    prompter().informazione(this, APP_TITOLO, T("cmd_non_disponibile", {{"comando", comando}}));
}

#define ZOK_NON_DISPONIBILE(nome) \
    void BrannocApp::nome() { _non_disponibile(#nome); }

// Reports and exports.

// QSL cards and labels.
ZOK_NON_DISPONIBILE(apri_qsl_card_designer)
ZOK_NON_DISPONIBILE(_hint_cerca_manager)

// Online services.
ZOK_NON_DISPONIBILE(_hint_hamqth)
ZOK_NON_DISPONIBILE(apri_cloudlog_upload)
ZOK_NON_DISPONIBILE(apri_clublog_upload)
ZOK_NON_DISPONIBILE(apri_lotw_upload)
ZOK_NON_DISPONIBILE(apri_eqsl_upload)
ZOK_NON_DISPONIBILE(apri_qo100_upload)
ZOK_NON_DISPONIBILE(apri_lotw_download)
ZOK_NON_DISPONIBILE(apri_lotw_allinea)
ZOK_NON_DISPONIBILE(apri_eqsl_download)
ZOK_NON_DISPONIBILE(apri_sync_completo)

// QSO entry and log tools.
ZOK_NON_DISPONIBILE(deduci_country_da_nominativo)
ZOK_NON_DISPONIBILE(apri_preview)
ZOK_NON_DISPONIBILE(apri_calcolatore_distanza)
ZOK_NON_DISPONIBILE(apri_dottore_sat)

#undef ZOK_NON_DISPONIBILE

// Hooks that are not commands stay silent: the post-open check, Normalise
// and the merge command call them.
int BrannocApp::_normalizza_fase1_omogenizza(QsoList&, QSet<QString>*, QStringList*) { return 0; }
void BrannocApp::_normalizza_fase2_dialogo(QsoList&, const QSet<QString>&, int, QWidget*, std::function<void()> on_done,
                                           int, bool, const QStringList&) {
    if (on_done) on_done();
}
// The satellite band correction of the explicit normalisation (none yet).
int BrannocApp::_correggi_banda_satellite(QsoList&) { return 0; }
// The distance calculator with the other station's locator filled in.
void BrannocApp::apri_calcolatore_distanza(const QString&) { apri_calcolatore_distanza(); }

std::optional<std::pair<QsoList, QString>> BrannocApp::_esegui_unisci() { return std::nullopt; }

}  // namespace zok
