#pragma once
// The satellite dashboard: the world map with the live position and footprint,
// the selector of followed satellites, the element refresh and manual entry,
// the live and pointing boxes and the table of coming passes. Every text and
// rule comes from radio/cruscotto; this window only shows them.

#include "platform/pianificatore.h"
#include "radio/cruscotto.h"
#include "utils/lavori.h"

#include <QDialog>
#include <QPointer>
#include <nlohmann/json.hpp>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace zok {

class BrannocApp;
class SatMapWidget;

// What the dashboard asks of its application context.
struct ContestoSatelliti {
    std::function<std::optional<nlohmann::ordered_json>()> profilo_attivo;  // the active profile's record
    std::function<QString()> dettagli;                                     // the station details text
    std::function<void(const QString&)> logga_qso_da_satellite;            // empty: not offered
};
// The context of the main window. Logging is offered when the main window has
// an invokable logga_qso_da_satellite(QString).
ContestoSatelliti contesto_da_app(BrannocApp* app);

struct OpzioniCruscotto {
    QString cache_dir;                    // empty: the home folder's cache
    std::optional<SorgentiTle> sorgenti;  // empty: the settings' sources
    double timeout_s = 15;
    // The two failure panes, reached only through this seam: in this build
    // the painted map is always there and the propagator is checked at start.
    enum class Guasto { Nessuno, Mappa, Propagatore };
    Guasto guasto = Guasto::Nessuno;
    QString errore_mappa;
};

class SatellitiDialog : public QDialog {
    Q_OBJECT
public:
    SatellitiDialog(QWidget* parent, BrannocApp* app_ref = nullptr);
    SatellitiDialog(QWidget* parent, ContestoSatelliti contesto, OpzioniCruscotto opzioni);
    ~SatellitiDialog() override;

    // Element loads not yet ended, across every dashboard.
    static int caricamenti_in_corso();

    // --- the window's functions ---
    QString _locatore_operatore() const;
    std::optional<std::pair<double, double>> _coord() const;
    void _carica_e_calcola(bool forza = false);
    void _aggiorna_tle() { _carica_e_calcola(true); }
    void _aggiorna_menu();
    void _cambia_sat(const QString& nome);
    void _calcola(const QString& msg = QString());
    void _riempi_tabella();
    void _aggiorna_live(bool riavvia = false);
    void _aggiorna_puntamento(const Puntamento& p);
    void _mostra_riquadri(const Riquadri& r);
    void _disegna_base();
    void _apri_selezione();
    void _dialog_tle_manuale();
    void _logga_qso();
    void _chiudi();

    // Read by the tests and the screenshots.
    ModelloCruscotto& modello() { return m_modello; }
    SatMapWidget* mappa() const { return m_mappa; }
    AfterHandle live_job() const { return m_live_job; }
    bool live_on() const { return m_live_on; }
    QPointer<QDialog> dlg_selezione;
    QPointer<QDialog> dlg_manuale;

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override { _chiudi(); }

private:
    void costruisci();
    void pannello_mappa_mancante();
    void pannello_propagatore_mancante();
    void costruisci_colonna_destra(QWidget* destra);
    void stile_scuro();
    // A load's sets; `finale` false for the cache shown while a download runs.
    void installa(const EsitoCaricamentoTle& esito, bool finale);
    void avvia_worker(bool forza);
    void rilascia_grab();
    void aggiorna_selettore();

    ContestoSatelliti m_ctx;
    OpzioniCruscotto m_opz;
    ModelloCruscotto m_modello;
    CodaCaricamenti m_coda;
    Lavoro m_caricamento;  // the element load on a worker
    bool m_live_on = false;
    AfterHandle m_live_job = 0;
    bool m_chiuso = false;
    QString m_nome_mostrato;  // the satellite the boxes and the map describe
    bool m_mobili = false;    // the map shows a satellite's dot and footprint

    SatMapWidget* m_mappa = nullptr;
    QLabel* m_didascalia = nullptr;
    QLineEdit* m_loc = nullptr;
    QComboBox* m_ore = nullptr;
    QComboBox* m_elev = nullptr;
    QComboBox* menu_sat = nullptr;
    QPushButton* m_btn_log = nullptr;
    QLabel* m_live = nullptr;
    QFrame* m_punt_box = nullptr;
    QLabel* m_punt_main = nullptr;
    QLabel* m_punt_sub = nullptr;
    QTreeWidget* m_tabella = nullptr;
    QLabel* m_stato = nullptr;
};

}  // namespace zok
