#include "utils/struttura_menu.h"

#include "config.h"

namespace zok {

namespace {

using enum TipoVoce;

constexpr VoceMenu menu(const char* chiave) { return {Menu, chiave}; }
constexpr VoceMenu voce(const char* chiave, const char* comando, const char* tasto = nullptr) {
    return {Comando, chiave, comando, tasto};
}
constexpr VoceMenu fissa(const char* testo, const char* comando) { return {Comando, nullptr, comando, nullptr, testo}; }
constexpr VoceMenu spunta(const char* chiave, const char* variabile) { return {Spunta, chiave, variabile}; }
constexpr VoceMenu sep() { return {Separatore}; }
constexpr VoceMenu sotto(const char* chiave) { return {Sottomenu, chiave}; }
constexpr VoceMenu fine() { return {FineSottomenu}; }

constexpr VoceMenu STRUTTURA[] = {
    menu("menu_cascade_file"),
    voce("menu_apri_adif", "sfoglia_file", "Ctrl+O"),
    voce("menu_importa_adif_smart", "importa_adif_intelligente"),
    voce("menu_unisci_adif", "apri_unisci"),
    voce("menu_importa_cbr", "importa_cbr"),
    voce("menu_importa_hrd", "importa_hrd"),
    voce("menu_importa_log4om", "importa_log4om"),
    sep(),
    voce("menu_salva_adif", "salva_adif", "Ctrl+S"),
    sep(),
    voce("menu_file_recenti", "apri_storico"),
    sep(),
    spunta("menu_controllo_apertura", "var_controllo_post_apertura"),
    sep(),
    voce("menu_esci", "_chiudi_app", "Alt+F4"),

    menu("menu_cascade_modifica"),
    voce("menu_aggiungi_qso", "apri_aggiungi_qso", "Ctrl+N"),
    sep(),
    voce("menu_editor_log", "apri_preview"),
    voce("menu_dupe_check", "apri_duplicati"),
    voce("menu_deduci_country", "deduci_country_da_nominativo"),
    sep(),
    voce("menu_filtri_qso", "apri_filtri"),

    menu("menu_cascade_esporta"),
    voce("menu_genera_pdf", "processa_e_salva", "Ctrl+P"),
    {Comando, "esporta_adif", "esporta_adif", nullptr, nullptr, "📤 "},
    voce("menu_esporta_csv", "esporta_csv"),
    voce("menu_esporta_excel", "esporta_excel"),
    voce("menu_esporta_html", "esporta_html"),
    sep(),
    voce("menu_esporta_cbr", "esporta_cabrillo_standalone"),

    menu("menu_cascade_qsl"),
    voce("menu_stampa_qsl", "apri_qsl_card"),
    voce("menu_qsl_designer", "apri_qsl_card_designer"),
    sep(),
    voce("menu_cerca_qsl_mgr", "_hint_cerca_manager"),
    voce("menu_info_hamqth", "_hint_hamqth"),
    sep(),
    sotto("menu_carica_su"),
    voce("menu_cloudlog_upload", "apri_cloudlog_upload"),
    voce("menu_clublog_upload", "apri_clublog_upload"),
    voce("menu_lotw_upload", "apri_lotw_upload"),
    voce("menu_eqsl_upload", "apri_eqsl_upload"),
    voce("menu_qo100_upload", "apri_qo100_upload"),
    fine(),
    sotto("menu_scarica_da"),
    voce("menu_lotw_download", "apri_lotw_download"),
    voce("menu_allinea_lotw", "apri_lotw_allinea"),
    voce("menu_eqsl_download", "apri_eqsl_download"),
    fine(),
    sep(),
    voce("menu_sync_completo", "apri_sync_completo"),

    menu("menu_cascade_visualizza"),
    voce("menu_grafici", "apri_grafici"),
    voce("menu_dx_cluster", "apri_dx_cluster"),
    voce("menu_wsjtx", "apri_wsjtx"),
    fissa("Passaggi satelliti", "apri_satelliti"),
    fissa("Award · WAS · DXCC · WAC · WAZ · VUCC · WPX · IOTA · USA-CA · WAJA", "_apri_awards"),
    sep(),
    spunta("menu_colora_righe", "var_colora_righe"),

    menu("menu_cascade_strumenti"),
    voce("menu_dist_calc", "apri_calcolatore_distanza"),
    voce("menu_dottore_sat", "apri_dottore_sat"),

    menu("menu_cascade_impostazioni"),
    voce("menu_preferenze", "apri_preferenze"),
    sep(),
    voce("menu_tb_custom", "apri_personalizza_toolbar"),
    voce("menu_pers_colonne", "apri_personalizza_colonne"),
    sep(),
    sotto("menu_aspetto_pdf"),
    voce("menu_colori_pdf", "apri_colori"),
    voce("menu_colori_html", "apri_colori_html"),
    voce("menu_formato_pdf", "_apri_dialog_formato"),
    voce("menu_opzioni_reg_pdf", "apri_opzioni_registro_pdf"),
    voce("menu_colonne_pdf", "_apri_dialog_colonne"),
    fine(),
    sotto("menu_radio_sub"),
    voce("menu_radio_omnirig", "apri_impostazioni_radio"),
    voce("menu_radio_display", "apri_display_radio"),
    fine(),
    sep(),
    sotto("menu_profili_op"),
    voce("menu_profili", "apri_gestione_profili"),
    voce("menu_imposta_log", "imposta_log_ufficiale"),
    voce("menu_salva_profilo", "salva_profilo"),
    voce("menu_cartella_backup", "imposta_cartella_backup"),
    voce("menu_ripristina", "ripristina_da_backup"),
    fine(),
    sep(),

    menu("menu_cascade_aiuto"),
    voce("menu_manuale", "_apri_manuale"),
    sep(),
    voce("menu_about", "_about"),
};

constexpr TastoApplicazione TASTI[] = {
    {"Ctrl+O", "sfoglia_file"},     {"Ctrl+S", "salva_adif"}, {"Ctrl+N", "apri_aggiungi_qso"},
    {"Ctrl+P", "processa_e_salva"}, {"F1", "_apri_manuale"},
};

}  // namespace

std::span<const VoceMenu> struttura_menu() { return STRUTTURA; }

std::span<const TastoApplicazione> tasti_applicazione() { return TASTI; }

QString testo_voce(const VoceMenu& v) {
    QString t = v.testo_fisso ? QString::fromUtf8(v.testo_fisso) : (v.chiave ? T(v.chiave) : QString());
    if (v.prefisso) t.prepend(QString::fromUtf8(v.prefisso));
    return t;
}

}  // namespace zok
