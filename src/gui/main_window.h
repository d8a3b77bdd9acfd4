#pragma once
// BrannocApp: the one main window and the application context that every
// other window receives. The logic it runs lives in zok_core; this class
// holds the program's state and wires the windows to it.

#include "gui/lanciatori.h"
#include "platform/pianificatore.h"
#include "radio/omnirig.h"
#include "radio/sdrconsole.h"
#include "radio/sat_db.h"
#include "reports/report_settings.h"
#include "theme.h"
#include "utils/aggiungi_qso.h"
#include "utils/area_log.h"
#include "utils/coda_export.h"
#include "utils/profili_tipi.h"
#include "utils/qso_record.h"
#include "utils/unisci.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QScrollArea;
class QShortcut;
class QTableView;
class QTimer;
class QWidget;

namespace zok {

class AddQsoWindow;
class QsoTableModel;
class ToolbarDialog;
struct LogStatistics;
struct PanoramicaLista;

struct OpzioniAvvio {
    // Arms the start-up timers (maximise, first-start check). Tests turn it
    // off and call the steps themselves.
    bool timer_avvio = true;
};

// The report settings (ReportSettings) are attributes of the main window,
// made with their defaults before the interface is built.
class BrannocApp : public QMainWindow, public ReportSettings {
    Q_OBJECT
public:
    explicit BrannocApp(OpzioniAvvio opzioni = {});
    ~BrannocApp() override;

    // --- log workspace: its state under the program's names; the log changes only through _area ---
    AreaLog _area;
    QString& filepath = _area.stato().percorso;
    QsoList& qsos_caricati = _area.stato().caricati;
    QsoList& qsos_filtrati = _area.stato().filtrati;
    QList<QsoList>& _undo_stack = _area.stato().undo;
    CodaExport& _coda_export = _area.stato().coda;  // the export queue (utils/coda_export.h)
    std::optional<int> _ultima_riga_toggle;
    bool _ordine_inverso = false;
    int _limite_vista = 0;
    bool& _log_modificato = _area.stato().modificato;
    QSet<QString> _campi_presenti_nel_log;

    // --- profile, identity and preferences ---
    std::optional<QString> profilo_attivo;
    QString profili_path;
    QString var_lingua = QStringLiteral("IT");
    QString var_tema = QStringLiteral("System");
    bool var_colora_righe = true;
    bool var_controllo_post_apertura = false;

    // --- settings-file paths (home folder) ---
    QString profilo_path;
    QString storico_path;
    QString impostazioni_apertura_path;
    QString formati_qsl_path;
    QStringList storico_files;

    // --- rig objects ---
    std::shared_ptr<OmniRigControl> _omnirig_reale;
    std::shared_ptr<SDRConsoleControl> _sdrconsole;
    QString _radio_backend = QStringLiteral("omnirig");
    std::shared_ptr<RigControl> _omnirig;
    QTimer* _radiobar_job = nullptr;
    QVariantMap _radiobar_ultimo, _display_ultimo;  // RigReading: the bar's last; the next Add QSO fill's
    std::optional<QString> _radio_nome_cache;      // asked once per source switch
    bool _radiobar_rx_calc = false;                // B shows the computed QO-100 downlink
    void _arma_barra_radio(int ms);                // replaces the pending poll

    // --- widgets other windows read or write ---
    QLabel* lbl_status = nullptr;
    QLabel* lbl_filtri = nullptr;
    QLineEdit* entry_owner = nullptr;
    QLineEdit* entry_details = nullptr;
    QLineEdit* entry_search = nullptr;
    QPushButton* btn_profili = nullptr;
    QLabel* lbl_modalita = nullptr;
    QLabel* sb_clock_utc = nullptr;
    QLabel* sb_clock_loc = nullptr;

    // --- layout ---
    // A widget relabelled by the language switch: its text is the prefix,
    // the text of `chiave` and the suffix (the placeholder for entries, the
    // first choice for pick lists).
    struct RifTesto {
        QString chiave;
        QPointer<QWidget> widget;
        QString prefisso;
        QString suffisso;
    };
    QList<RifTesto> _widget_refs;
    QHash<QString, QWidget*> _checkbox_widgets;

    QWidget* _toolbar_strip = nullptr;
    QFrame* _profilebar = nullptr;
    QPushButton* btn_log_uff = nullptr;
    QFrame* _radiobar = nullptr;
    QLabel *sb_radio_dot = nullptr, *sb_radio_nome = nullptr, *sb_radio_lbl_a = nullptr, *sb_radio_freq = nullptr;
    QLabel *sb_radio_mode = nullptr, *sb_radio_band = nullptr, *sb_radio_lbl_b = nullptr, *sb_radio_vfob = nullptr;
    QLabel* sb_radio_split = nullptr;
    QFrame* sb_radio_sep = nullptr;
    QPushButton *sb_btn_split = nullptr, *sb_btn_swap = nullptr;

    QScrollArea* _sidebar = nullptr;
    QHash<QString, QPushButton*> _nav_buttons;  // by text key
    QPushButton* _fil_hdr = nullptr;
    QWidget* _fil_frame = nullptr;
    bool _fil_aperti = true;
    QLineEdit* _fil_data_da = nullptr;
    QLineEdit* _fil_data_al = nullptr;
    QLineEdit* _fil_call = nullptr;
    QComboBox* _fil_banda_om = nullptr;
    QComboBox* _fil_modo_om = nullptr;
    QComboBox* _fil_sat_om = nullptr;
    QLabel* lbl_filtri_attivi = nullptr;

    QFrame* _topbar = nullptr;
    QCheckBox* sw_recenti = nullptr;
    QCheckBox* sw_solo500 = nullptr;
    QPushButton* btn_sel_tutti = nullptr;
    QLabel* lbl_selezione = nullptr;
    QPushButton* btn_vedi_coda = nullptr;
    QPushButton* btn_esporta_sel = nullptr;
    QPushButton* btn_elimina_sel = nullptr;
    QPushButton* btn_undo_main = nullptr;
    QPushButton* btn_desel = nullptr;
    QPushButton* btn_search_clear = nullptr;
    QPushButton* btn_reset_filtro = nullptr;
    // The QSO table; the table view module sets its model and columns, then
    // calls _collega_tree() to bind the selection.
    QTableView* tree = nullptr;
    QList<int> _last_tree_sel;  // rows selected at the last selection change
    void _collega_tree();
public Q_SLOTS:
    void _on_tree_selezione();

public:
    void _ep_on_select();

    QFrame* _edit_panel = nullptr;
    QLabel* _ep_modifica_lbl = nullptr;
    QScrollArea* _ep_fields_frame = nullptr;
    QHash<QString, QPushButton*> _ep_buttons;  // by text key

    QFrame* _statusbar = nullptr;
    QLabel *sb_qso = nullptr, *sb_dxcc = nullptr, *sb_band = nullptr, *sb_filt = nullptr, *sb_build = nullptr;

    // Path of the icon in use (empty: the toolkit's default).
    QString _icona_path;
    // Factor applied to the widget sizes for this screen width, if any.
    std::optional<double> _fattore_scala;

    // --- start-up and shut-down ---
    void _massimizza();
    void _imposta_icona();
    void _tick_orologio();
    void _controlla_primo_avvio();
    void _applica_profilo_avvio();
    // The close button's handler: true when the window may close.
    bool _chiudi_app();
    void _aggiorna_barra_radio();
    void _imposta_backend_radio(const QString& backend, const QString& porta_sdr = {});

    // --- log file ---
    void _scrivi_adif(const QString& path, const QsoList& qsos);
    QsoList _leggi_adif_sicuro(const QString& testo);
    QString _fix_adif(const QString& testo);
    void sfoglia_file();
    void _carica_adif_da_path(const QString& path);
    // Makes freshly read records the current log from `path`.
    void _imposta_log_aperto(const QsoList& qsos, const QString& path);
    void apri_storico();
    // The recent-files window for `paths` (not shown; apri_storico runs it).
    QDialog* _crea_finestra_storico(const QStringList& paths);
    // Opens a listed file through the tolerant reader.
    void _apri_da_storico(const QString& path);
    void apri_unisci();
    // Makes a merge result the current log.
    void _prendi_log_unito(const QsoList& qsos, const QString& nome, const QString& cartella = {});
    void salva_adif();
    void esporta_adif();
    QString _log_ufficiale_attivo();
    void _aggiungi_storico(const QString& path);
    void _salva_ultimo_log_path(const QString& path);
    void _carica_impostazioni_apertura();
    void _salva_impostazioni_apertura();
    void _controlla_campi_post_apertura();
    // The status line: a text in a colour (no longer relabelled by the
    // language switch). A line naming the log with its count (`chiave` with
    // {nome} and {count}) follows the log's size on every refresh.
    void _scrivi_lbl_status(const QString& testo, const theme::Token& colore);
    struct StatoLog { QString chiave, nome, testo; } _stato_log;
    void _aggiorna_conteggio_status();
    // Before the log in memory is replaced: with unsaved changes asks whether
    // to save them first; false when the operator keeps the current log.
    bool _conferma_sostituzione_log();
    // The backup folder (safety copies, contest files).
    QString _cartella_backup();

    // --- profile store and reference lookups that other windows call here ---
    Profili _carica_profili();
    // Writes the whole store; a failed write is reported to the operator.
    bool _salva_profili(const Profili& profili);
    QString _banda_da_freq(const QString& mhz);
    QString _freq_da_banda(const QString& banda);
    std::optional<QString> _normalizza_nome_satellite(const QString& sat);
    std::optional<SatelliteInfo> _info_satellite(const QString& sat);
    QString _banda_da_satellite(const QString& sat);

    // --- table, search and filters ---
    // The table (on its own model: the widget never holds records), the
    // status-bar counts, the search box, the quick filter, the sidebar filter
    // panel and the filter window. main_window_table.cpp, main_window_filters.cpp.
    // The layout builds the widgets (tree, sb_*, _fil_*, sw_recenti,
    // sw_solo500) and wires them to the commands declared with its own.
    QsoTableModel* _modello_tree = nullptr;
    // True while a filter holds the filtered view, also when it matched
    // nothing: then the active list is empty, not the whole log.
    bool _filtro_attivo = false;
    std::optional<QString> _sort_col;
    bool _sort_rev = false;
    // The selected rows, kept as records so that a refresh cannot move them.
    QsoList _selezione;
    // The quick filter in force (column id, cell text), if any.
    std::optional<std::pair<QString, QString>> _filtro_rapido;
    const void* _filtro_rapido_dati = nullptr;  // the filtered view it made, while unchanged
    // A column arrangement chosen without an active profile, kept for the session.
    std::optional<std::pair<QStringList, QStringList>> _colonne_sessione;
    QString qrz_nome = QStringLiteral("QRZ.com");
    QString qrz_sito = QStringLiteral("https://www.qrz.com");
    // Lookups of the row context menu (call, index in the active list),
    // provided by the online-service and QSL windows.
    std::function<void(const QString&, int)> _cerca_qsl_manager;
    std::function<void(const QString&, int)> _cerca_hamqth;
    std::function<void(const QString&, int)> _cerca_qrz;
    bool _riselezione_in_corso = false;
    std::shared_ptr<const PanoramicaLista> _panoramica_log;
    const void* _panoramica_dati = nullptr;
    qsizetype _panoramica_n = 0;

    QsoList& _qsos_attivi();
    void _configura_tree();
    void _aggiorna_tree();
    // The refresh after a filter: the log is unchanged since the last refresh,
    // so its field and list pass is reused; `pan_attiva`, when given, is the
    // active list's own pass, gathered by the filter.
    void _aggiorna_tree_vista(bool log_invariato, const PanoramicaLista* pan_attiva = nullptr);
    void _aggiorna_statusbar();
    void _scrivi_statusbar(const LogStatistics& s);
    void _sort_tree(const QString& col);
    void _adatta_colonna_n();
    void _aggiorna_colori_tree();
    std::pair<QStringList, QSet<QString>> _ordine_colonne();
    void _applica_colonne();
    void apri_personalizza_colonne();
    // Saves a column arrangement in the active profile (false after an error box).
    bool _salva_colonne(const QStringList& ordine, const QStringList& nascoste);
    void _on_tree_right_click(const QPoint& pos);  // viewport coordinates
    QMenu* _menu_riga(int riga);                   // the context menu of a displayed row
    void _apri_url(const QString& url);
    // Ctrl+click on a cell; true when the click was consumed.
    bool _on_tree_click(const QPoint& pos);
    // The records of the selected rows, in display order.
    QsoList _qso_selezionati() const;
    // The displayed column ids, in display order.
    QStringList _colonne_visualizzate() const;
    // A column's starting width: its base width fitted to the table's fonts.
    int _larghezza_colonna(const QString& id, int base) const;
    double _fattore_colonne = 1.0;

    void _azzera_filtro();
    void _aggiorna_sidebar_filtri();
    // With the whole log's lists when the caller has them.
    void _scrivi_sidebar_filtri(const PanoramicaLista* log);
    // Makes a filter's result the filtered view (an empty result stays empty).
    void _imposta_filtro(QsoList risultato);
    // Grey, PRIMARY, WARN_TEXT or OK_TEXT text of the filter label.
    void _scrivi_lbl_filtri(const QString& testo, const theme::Token& colore);

Q_SIGNALS:
    // Table gestures whose work belongs to the export queue and the editors:
    // Ctrl+click and Shift+click on the "#" column, double click (which also
    // opens apri_editor_qso), selection.
    void tree_coda_toggle(int indice);
    void tree_coda_intervallo(int riga);
    void tree_doppio_click(int indice);
    void tree_selezione_cambiata();
    // Every refresh ends with this (the export-queue indicator listens).
    void tree_aggiornato();

public:
    // Language switch and title.
    void _set_lingua(const QString& lang);
    // For the given record, or the active profile read from the store.
    void _aggiorna_titolo_modalita();
    void _aggiorna_titolo_modalita(const std::optional<ProfileRecord>& dati);
    // Relabels every registered widget in the current language.
    void _rietichetta_widget();
    // Registers `w` for relabelling and sets its text now.
    void _registra_widget(const QString& chiave, QWidget* w, const QString& prefisso = {},
                          const QString& suffisso = {});
    // Appearance: "Light", "Dark" or "System".
    void _set_tema(const QString& tema);
    void _toggle_filtri();
    void _agg_hdr_filtri();

    // --- toolbar strip ---
    // The ids of a group in their order: the profile's stored order, then the
    // defaults it lacks.
    QStringList _ordine_toolbar1();
    QStringList _ordine_toolbar2();
    void _ricostruisci_toolbar1_wrap();
    void _ricostruisci_toolbar2_wrap();
    // Clears the strip and adds row 1, a separator and row 2.
    void _ricostruisci_toolbar1();
    QHash<QString, QPushButton*> _toolbar_buttons;  // by id

    // --- commands of other modules, wired from the layout ---
    void apri_filtri();
    void esporta_csv();
    void esporta_html();
    void esporta_excel();
    void apri_qsl_card();
    void _logga_da_barra_radio();
    void _logga_da_display();
    void _radio_toggle_split();
    void _radio_vfo_swap();
    void imposta_log_ufficiale();
    void apri_gestione_profili();
    void apri_aggiungi_qso();
    // Add QSO window opened last, last inserted values, geometry (main_window_addqso.cpp).
    QPointer<AddQsoWindow> _aggiungi_qso_dlg;
    std::optional<UltimiAq> _addqso_ultimi;
    QString _addqso_ultima_data, _aq_geometria_iniziale();
    void _aq_salva_geometria(QWidget* finestra);
    bool _aggiungi_qso_da_fuori(const QsoPtr& qso);  // from outside: in log order, no filter; false: already there
    void apri_editor_qso(std::optional<int> idx = std::nullopt);
    void importa_adif_intelligente();
    void importa_cbr();
    void apri_duplicati();
    void deduci_country_da_nominativo();
    void apri_grafici();
    void processa_e_salva();
    void apri_qsl_card_designer();
    void apri_dx_cluster();
    void apri_zok_alert();
    void _apri_awards();
    void apri_lotw_allinea();
    void imposta_cartella_backup();
    void ripristina_da_backup();
    void _apri_calendario(QLineEdit* entry);
    void _applica_filtri_sidebar();
    void _reset_filtri_sidebar();
    void _toggle_vista();
    void _seleziona_tutti_visibili();
    void apri_coda_export();
    void _menu_esporta_selezione();
    void _elimina_selezione();
    void _undo_main();
    void _deseleziona_qso();
    void _esegui_ricerca();
    void _pulisci_ricerca();
    void _rimuovi_filtro_rapido();
    void _ep_applica();
    void _ep_duplica();
    void _ep_su();
    void _ep_giu();
    void _ep_elimina();
    void _ep_colonna();
    void _ep_normalizza();
    void _ep_calcola_distanza();
    // The safety copy of the official log (runs on a worker).
    void _mirror_db_async(const QString& path, const QsoList& qsos);
    // Normalisation after opening: phase 1 makes the log uniform and reports
    // the field names found and the critical fields missing; phase 2 asks for
    // them (silently when `silenzioso`) and then runs `fatto`.
    int _normalizza_fase1_omogenizza(QsoList& qsos, QSet<QString>* campi, QStringList* mancanti);
    void _normalizza_fase2_dialogo(QsoList& qsos, const QSet<QString>& tutti_campi, int n_omogenea, QWidget* parent,
                                   std::function<void()> on_done = {}, int n_sat_corretti = 0, bool silenzioso = false,
                                   const QStringList& campi_critici_assenti = {});
    // The merge window's answer (utils/unisci.h), or no value when closed without one.
    std::optional<RisultatoUnione> _esegui_unisci();

    // --- menu bar, language, launchers (main_window_menu.cpp, main_window_lanciatori.cpp) ---
    // The launchers' window builders (gui/lanciatori.h) and the windows they remember.
    Lanciatori lanciatori;
    QPointer<QWidget> _zok_alert_win, _dxc_win, _wsjtx_win, _awards_win, _qsl_master_dlg, _display_radio_win;
    // Runs `azione` once on the UI thread after `ms` (dropped if this window
    // goes first); after_cancel forgets a pending handle (0 is none).
    AfterHandle after(int ms, std::function<void()> azione) { return zok::after(this, ms, std::move(azione)); }
    void after_cancel(AfterHandle h) { zok::after_cancel(h); }
    bool winfo_exists() const { return true; }
    // The box of a launcher or lookup with nothing to open.
    void _non_disponibile(const char* comando);
    void _crea_menubar();
    QMenuBar* _menubar = nullptr;
    QList<QShortcut*> _tasti_app;  // the application-wide keys of the last build
    // Every command reachable from the menus, bars and buttons, by name.
    static const QHash<QString, void (BrannocApp::*)()>& _comandi();
    void _esegui_comando(const QString& nome);
    // Launchers, stand-ins of the lookups, menu bar and focus hook (constructor).
    void _prepara_menu_e_lanciatori();
    void _aggiorna_lingua();
    void _on_main_focus();
    AfterHandle _focus_job = 0;
    void _installa_lanciatori();
    void apri_wsjtx();
    void apri_satelliti();
    void apri_display_radio();
    void _apri_manuale();
    void _about();
    void apri_personalizza_toolbar();
    // The customisation window (not shown; apri_personalizza_toolbar runs it)
    // and its Apply: false after an error box, and then nothing is applied.
    ToolbarDialog* _crea_personalizza_toolbar();
    bool _salva_toolbar(const QStringList& ordine1, const QStringList& nascosti1, const QStringList& ordine2,
                        const QStringList& nascosti2);
    // Rebuilds the strip with the shown ids of a group in the chosen order
    // (the other group as its profile order says).
    void _applica_ordine_toolbar1(const QStringList& visibili);
    void _applica_ordine_toolbar2(const QStringList& visibili);
    void _applica_ordini_toolbar(const QStringList& riga1, const QStringList& riga2);  // one rebuild
    // A group's table (id, short text) and its hidden ids in the active profile.
    static QList<std::pair<QString, QString>> _tb_disponibili(int riga);
    QStringList _tb_nascosti(int riga);
    // An arrangement applied for this session, until the next full rebuild.
    std::optional<QStringList> _tb1_visibili, _tb2_visibili;
    void apri_preview();
    void esporta_cabrillo_standalone();
    void _hint_cerca_manager();
    void _hint_hamqth();
    void apri_cloudlog_upload();
    void apri_clublog_upload();
    void apri_lotw_upload();
    void apri_eqsl_upload();
    void apri_qo100_upload();
    void apri_lotw_download();
    void apri_eqsl_download();
    void apri_sync_completo();
    void apri_calcolatore_distanza();
    void apri_dottore_sat();
    void apri_preferenze();
    // --- operator profiles (main_window_profiles.cpp, main_window_preferenze.cpp) ---
    void _applica_profilo(const ProfileRecord& profilo);
    std::optional<ProfileRecord> _dialog_profilo(QWidget* parent, const QString& titolo);  // a new profile
    std::optional<ProfileRecord> _dialog_profilo(QWidget* parent, const QString& titolo,
                                                 const std::optional<ProfileRecord>& dati);
    void _imposta_default(const QString& nome);
    void _esporta_profili(QWidget* parent = nullptr);
    int _importa_profili(QWidget* parent = nullptr);
    static bool _profilo_e_sensibile(const QString& chiave);
    void _wizard_primo_avvio(const QString& prefill_call = {}, const QString& prefill_loc = {});
    void carica_profilo();
    bool _massimizza_avvio = true;  // false when the legacy file keeps the window normal
    void apri_colori();
    void apri_colori_html();
    void _apri_dialog_formato();
    void apri_opzioni_registro_pdf();
    void _apri_dialog_colonne();
    void apri_impostazioni_radio();
    void salva_profilo();

    // --- export queue, undo and delete (main_window_queue.cpp) ---
    FirmaQso _qso_sig(const QsoRecord& q) const { return qso_sig(q); }
    int _trova_in_coda(const QsoPtr& qso) const;
    bool _aggiungi_coda_export(const QsoPtr& qso);
    bool _toggle_coda_export(const QsoPtr& qso);
    void _rimuovi_da_coda(const QsoPtr& qso);
    void _aggiorna_indicatore_selezione();
    QsoList _qsos_da_selezione();
    void _menu_esporta_selezione_sotto(QWidget* anchor_widget);
    // Runs an export command with the subset as the active list. A command
    // that returns before it is done takes _trattieni_subset() and calls what
    // it got once it has taken its QSOs or was cancelled.
    void _esporta_con_subset(const QsoList& qsos_subset, const std::function<void()>& export_func);
    std::function<void()> _trattieni_subset();
    void _on_tree_ctrl_click_n(int indice);
    void _on_tree_shift_click(int riga);
    // With no filter active the filtered view is a copy of the whole log.
    void _vista_segue_log();
    std::shared_ptr<struct StatoCoda> _stato_coda;
    // --- QSO editor, inline panel, bulk edits (main_window_editor.cpp, _editpanel.cpp) ---
    static QString _get_campo_qso(const QsoRecord& q, const QString& key);
    static QString _get_campo_qso(const QsoPtr& q, const QString& key) { return q ? _get_campo_qso(*q, key) : QString(); }
    static void _set_campo_qso(QsoRecord& q, const QString& key, const QString& val);
    // The editor on a record of the active list (found by identity); false,
    // opening nothing, when it is not there.
    bool _apri_editor_su_record(const QsoPtr& q);
    void _on_tree_double(int riga);
    std::pair<std::optional<int>, QsoPtr> _ep_get_qso_originale();
    std::shared_ptr<struct PannelloModifica> _ep;  // the inline panel's record and entries
    int _correggi_banda_satellite(QsoList& qsos);
    void apri_calcolatore_distanza(const QString& locator_altro);
    int _arricchisci_country(const QsoList& qsos);  // these six: main_window_arricchimento.cpp
    int _conferma_campi(const QsoList& qsos);
    const struct PaesiDxcc& _paesi_dxcc();  // built once, kept in _paesi_cache
    std::shared_ptr<struct PaesiDxcc> _paesi_cache;
    QString _canvas_bg() const;
    Q_INVOKABLE void logga_qso_da_satellite(const QString& sat_name);  // the dashboard finds it by name
    void _prepara_coda_e_modifica();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void crea_interfaccia();
    QWidget* _crea_toolbar();
    QFrame* _crea_barra_profilo();
    QFrame* _crea_barra_radio();
    QScrollArea* _crea_sidebar();
    QWidget* _crea_area_log();
    QFrame* _crea_pannello_modifica();
    QFrame* _crea_statusbar();
    bool m_storico_caricato = false;
    void _arma_orologio(int ms);

    QTimer* m_timer_orologio = nullptr;
    bool m_chiusura_confermata = false;

public:
    // --- imports and safety copy ---
    // (importa_adif_intelligente, ripristina_da_backup and _mirror_db_async
    // are declared with the commands above.)
    // The preview's Import: duplicate skip, add or replace, sort, refresh.
    bool _esegui_import_adif(const QsoList& candidati, bool aggiungi, bool salta_dup);
    // After the preview closed: the field review and the summary.
    void _dopo_import_adif();
    void importa_log4om();
    void importa_hrd();
    void _importa_database(bool hrd);
    // Every import ends here: filtered view = copy of the log, modified mark,
    // table refresh (the log is already sorted).
    void _fine_import();
    // Field review of imported records: the field-confirmation window.
    std::function<int(const QsoList&)> _conferma_campi_fn;
    int _conferma_campi_import(const QsoList& qsos);
    QsoList _import_tenuti;
    int _import_saltati = 0;
    void _push_undo();  // undo snapshot of the whole log (at most 10)
    void _push_undo(QsoList istantanea);  // a prepared one: copies of the records a change will edit
    // Safety copy after a save of the official log: snapshot and database
    // path fixed now, written by a worker, outcome in the status line.
    std::shared_ptr<struct MirrorLock> _mirror_lock;
    void _mirror_fine(bool ok);
    QString _percorso_db(const QString& adif_path);
    int _mirror_conclusi = 0;  // outcomes shown so far
    // The restore of one file over `sopra` (the restore window's action).
    std::optional<QString> _ripristina_file(const QString& path, QWidget* sopra);
    // --- PDF log report (main_window_pdf.cpp) ---
    void _apri_dialog_genera_pdf();
    void _esegui_genera_pdf();
    QDialog* _crea_progress_dialog(const QString& titolo);
    void _aggiorna_progress(QDialog* dlg, double valore, const QString& testo);
    QsoList _pdf_lista;                             // the list the command took
    std::shared_ptr<struct LavoroPdf> _lavoro_pdf;  // the worker of a run; stopped and joined at exit
};

// The widget scaling for a screen width: 0.8 up to 1280, 0.88 up to 1440,
// 0.94 up to 1600, none wider.
std::optional<double> fattore_scala_per_larghezza(int larghezza);

// The icon file among the candidate folders (empty when none is found).
QString trova_icona(const QStringList& cartelle);

}  // namespace zok
