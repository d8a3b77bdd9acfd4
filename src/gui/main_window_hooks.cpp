// Commands that the layout and the log-file commands call, whose windows and
// logic arrive with their own modules. Each does nothing until its module
// takes it over from this file.
#include "gui/main_window.h"

namespace zok {

void BrannocApp::_logga_da_barra_radio() {}
void BrannocApp::esporta_csv() {}
void BrannocApp::esporta_html() {}
void BrannocApp::esporta_excel() {}
void BrannocApp::apri_qsl_card() {}
void BrannocApp::_radio_toggle_split() {}
void BrannocApp::_radio_vfo_swap() {}
void BrannocApp::imposta_log_ufficiale() {}
void BrannocApp::apri_gestione_profili() {}
void BrannocApp::apri_aggiungi_qso() {}
void BrannocApp::apri_editor_qso(std::optional<int>) {}
void BrannocApp::importa_cbr() {}
void BrannocApp::apri_duplicati() {}
void BrannocApp::deduci_country_da_nominativo() {}
void BrannocApp::apri_grafici() {}
void BrannocApp::processa_e_salva() {}
void BrannocApp::apri_qsl_card_designer() {}
void BrannocApp::apri_dx_cluster() {}
void BrannocApp::apri_zok_alert() {}
void BrannocApp::_apri_awards() {}
void BrannocApp::apri_lotw_allinea() {}
void BrannocApp::_seleziona_tutti_visibili() {}
void BrannocApp::apri_coda_export() {}
void BrannocApp::_menu_esporta_selezione() {}
void BrannocApp::_elimina_selezione() {}
void BrannocApp::_undo_main() {}
void BrannocApp::_deseleziona_qso() {}
void BrannocApp::_ep_on_select() {}
void BrannocApp::_ep_applica() {}
void BrannocApp::_ep_duplica() {}
void BrannocApp::_ep_su() {}
void BrannocApp::_ep_giu() {}
void BrannocApp::_ep_elimina() {}
void BrannocApp::_ep_colonna() {}
void BrannocApp::_ep_normalizza() {}
void BrannocApp::_ep_calcola_distanza() {}

int BrannocApp::_normalizza_fase1_omogenizza(QsoList&, QSet<QString>*, QStringList*) { return 0; }
void BrannocApp::_normalizza_fase2_dialogo(QsoList&, int, const QSet<QString>&, const QStringList&, bool,
                                           std::function<void()>) {}

std::optional<std::pair<QsoList, QString>> BrannocApp::_esegui_unisci() { return std::nullopt; }

}  // namespace zok
