#pragma once
// BrannocApp: the one main window and the application context that every
// other window receives. The logic it runs lives in zok_core; this class
// holds the program's state and wires the windows to it.

#include "radio/omnirig.h"
#include "utils/log_profili.h"
#include "utils/qso_record.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QWidget;

namespace zok {

struct OpzioniAvvio {
    // Arms the start-up timers (maximise, first-start check). Tests turn it
    // off and call the steps themselves.
    bool timer_avvio = true;
};

class BrannocApp : public QMainWindow {
    Q_OBJECT
public:
    explicit BrannocApp(OpzioniAvvio opzioni = {});
    ~BrannocApp() override;

    // --- log workspace ---
    QString filepath;
    QsoList qsos_caricati;
    QsoList qsos_filtrati;
    QList<QsoList> _undo_stack;
    QsoList _coda_export;
    std::optional<int> _ultima_riga_toggle;
    bool _ordine_inverso = false;
    int _limite_vista = 0;
    bool _log_modificato = false;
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
    std::shared_ptr<RigControl> _sdrconsole;
    QString _radio_backend = QStringLiteral("omnirig");
    std::shared_ptr<RigControl> _omnirig;
    QTimer* _radiobar_job = nullptr;
    QVariantMap _radiobar_ultimo;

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
    void _carica_adif_da_path(const QString& path);
    void salva_adif();
    QString _log_ufficiale_attivo();
    // The backup folder (safety copies, contest files).
    QString _cartella_backup();

    // --- table ---
    void _aggiorna_tree();
    void _aggiorna_statusbar();
    QsoList& _qsos_attivi();

    // Language switch and title.
    void _set_lingua(const QString& lang);
    void _aggiorna_titolo_modalita(const ProfileRecord& dati);

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void crea_interfaccia();
    void _arma_orologio(int ms);

    QTimer* m_timer_orologio = nullptr;
    bool m_chiusura_confermata = false;

public:
    // --- imports and safety copy ---
    // Smart ADIF import: file choice, preview window, add or replace.
    void importa_adif_intelligente();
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
    // Field review of imported records; until the review window exists the
    // records are accepted unchanged (0 updated).
    std::function<int(const QsoList&)> _conferma_campi_fn;
    int _conferma_campi_import(const QsoList& qsos);
    QsoList _import_tenuti;
    int _import_saltati = 0;
    // Undo snapshot of the whole log (at most 10).
    void _push_undo();
    // Safety copy after a save of the official log: snapshot and database
    // path fixed now, written by a worker, outcome in the status line.
    std::shared_ptr<struct MirrorLock> _mirror_lock;
    void _mirror_db_async(const QString& adif_path, const QsoList& qsos);
    void _mirror_fine(bool ok);
    QString _percorso_db(const QString& adif_path);
    int _mirror_conclusi = 0;  // outcomes shown so far
    // The restore window, and the restore of one file over `sopra`.
    void ripristina_da_backup();
    std::optional<QString> _ripristina_file(const QString& path, QWidget* sopra);
};

// The widget scaling for a screen width: 0.8 up to 1280, 0.88 up to 1440,
// 0.94 up to 1600, none wider.
std::optional<double> fattore_scala_per_larghezza(int larghezza);

// The icon file among the candidate folders (empty when none is found).
QString trova_icona(const QStringList& cartelle);

}  // namespace zok
