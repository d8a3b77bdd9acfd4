#pragma once
// DXClusterWindow: the live view of a DX cluster node. The reader
// (net/dxcluster_lettore) runs the connection on its own thread; this window
// drains its queues every 400 ms into the spot table, keeps the connection
// state and the reconnection countdown, the filters, chips, watch list,
// ticker and notifications, and the options in the active profile.
//
// dxcluster_window.cpp: building, connection, drain, display, options;
// dxcluster_azioni.cpp: commands, dialogs, context menu, tuning, Add QSO fill;
// bandmap_window.*: the band map.

#include "gui/dxcluster/dxcluster_modello.h"
#include "net/dxcluster.h"
#include "net/dxcluster_lettore.h"
#include "platform/pianificatore.h"

#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QDialog;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace zok {

class BrannocApp;
class BandmapWindow;
class ToastDxcc;

class DXClusterWindow : public QWidget {
    Q_OBJECT
public:
    DXClusterWindow(QWidget* parent, BrannocApp* app_ref);
    ~DXClusterWindow() override;

    Q_INVOKABLE void _applica_tema();

    // --- nodes and connection ---
    std::vector<dxcluster::Nodo> _server_custom;
    std::vector<dxcluster::Nodo> _tutti_server;
    QComboBox* om_server = nullptr;  // var_server: the selected label
    QPushButton* btn_add_server = nullptr;
    QPushButton* btn_conn = nullptr;
    QLabel* lbl_stato = nullptr;
    bool _disconnessione_voluta = false;
    int _tentativi_reconnect = 0;
    AfterHandle _reconnect_after = 0;
    // Seconds left in the countdown, -1 when none runs.
    int _countdown_s = -1;
    // Why the last connect failed: it stays in the status for the first
    // seconds of the countdown, then in the status's tooltip.
    QString _motivo_fallimento;
    int _passi_motivo = 0;
    static constexpr int kSecondiMotivo = 2;
    dxcluster::CodeCluster _code;
    bool _paused = false;

    void _carica_server_custom();
    // False after telling the operator why the profile was not written.
    bool _salva_server_custom();
    void _ricostruisci_menu_server(const QString& selezione);
    QDialog* _aggiungi_server();
    void _toggle_connessione();
    void _connetti();
    void _disconnetti();
    void _ui_stato(const QString& testo, const QString& colore, const QString& testo_bottone,
                   const QString& colore_bottone, const QString& hover);
    void _pianifica_riconnessione();
    void _passo_countdown(int s, int k);
    void _processa_coda();
    bool _running() const;
    dxcluster::LettoreCluster* lettore() const { return m_lettore.get(); }
    QString _own_call() const;

    // --- table, filters and marks ---
    ModelloSpot* modello = nullptr;
    QTableView* tree = nullptr;
    QLabel* lbl_count = nullptr;
    int _n_spot = 0;
    dxcluster::Opzioni _opz;  // every option but the bands and the node
    // Band -> on, in the order entries were made; none on means no filter.
    QList<QPair<QString, bool>> _filtri_banda;
    // The worked index: taken when the window opens and when a marking
    // option is clicked, and kept up to date with every change of the log.
    IndiceSeguito<dxcluster::IndiceLavorati> _indice{dxcluster::IndiceLavorati::campi()};
    // Prefix "_" band already notified since the index was last taken.
    QSet<QString> _dxcc_gia_notificati;
    dxcluster::Bandmap _bandmap;
    QString _ticker_full;
    QComboBox* om_n_last = nullptr;  // _n_last_spot
    QLineEdit* _watch_input = nullptr;
    QPushButton* btn_pause = nullptr;
    QLabel* lbl_ticker = nullptr;
    QLineEdit* e_comando = nullptr;

    QStringList _bande_accese() const;
    bool _banda_accesa(const QString& banda) const;
    void _imposta_banda(const QString& banda, bool on);
    dxcluster::Opzioni _opzioni_correnti() const;
    void _mostra_spot(const dxcluster::DxSpot& s);
    void _mostra_spot(const dxcluster::DxSpot& s, const dxcluster::Opzioni& o);
    void _carica_dxcc_log();
    // The log changed: the index follows, and the spots shown are marked again.
    void _log_cambiato(const CambioLog& c);
    // Marks again the table's rows and the band-map entries, of the given
    // prefixes only (all when none is given); nothing is notified.
    void _rimarca(const QSet<QString>& prefissi = {});
    QStringList _watch_list() const;
    void _add_watch();
    void _del_watch(const QString& pattern);
    void _reset_watch();
    void _aggiorna_watch_chips();
    void _aggiorna_box_bande();
    void _toggle_banda(const QString& banda);
    void _cicla_modo();
    void _ticker_tick();
    void _notifica_dxcc_nuovo(const dxcluster::DxSpot& s, const QString& prefisso);
    void _mostra_toast(const dxcluster::DxSpot& s, const QString& prefisso);
    QPointer<ToastDxcc> _toast;
    void _toggle_pausa();
    void _pulisci();
    void _carica_opzioni();
    // False after telling the operator why the profile was not written.
    bool _salva_opzioni();
    void _chiudi();

    // --- commands and dialogs (dxcluster_azioni.cpp) ---
    QDialog* _apri_invia_spot();
    void _invia_comando();
    void _richiedi_ultimi_spot();
    QDialog* _apri_menu_opzioni();
    void _menu_contestuale(const QPoint& pos);
    void _copia_call();
    QDialog* _diagnostica_modi();
    // The selected row's seven values, empty without a selection.
    QStringList _valori_selezionati() const;

    // --- tuning and Add QSO ---
    void _qsy_da_spot();
    void _qsy_v(double khz, const QString& modo, const QString& call, const QString& khz_testo);
    void _aggiungi_qso_da_spot();
    void _apri_valori(const QStringList& valori, bool qsy_prima);
    void _precompila(const QStringList& valori);

    // --- band map ---
    QPointer<BandmapWindow> _bmw;
    BandmapWindow* apri_bandmap_finestra();
    void _bandmap_tick();
    void _bandmap_apri(const dxcluster::VoceBandmap& v);

    BrannocApp* app() const;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void _costruisci();
    void _avvia_lettore(const dxcluster::Nodo& nodo, const QString& call);
    void _su_connessa(quint64 generazione, const QString& host);
    void _su_finita(quint64 generazione, dxcluster::LettoreCluster::Fine come, const QString& errore);
    void _stile_bottone_conn(const QString& colore, const QString& hover);
    QPushButton* _chip(const QString& testo, const QString& fondo, const QString& colore_testo, int larghezza);

    QPointer<BrannocApp> m_app;
    std::unique_ptr<dxcluster::LettoreCluster> m_lettore;
    quint64 m_generazione = 0;
    QHBoxLayout* m_chip_bande = nullptr;
    QHBoxLayout* m_chip_watch = nullptr;
    AfterHandle m_job_coda = 0;
    AfterHandle m_job_ticker = 0;
    AfterHandle m_job_bandmap = 0;
    bool m_chiuso = false;
    // During a drain the rows gather here and reach the table together, and
    // the newest possible new DXCC waits to be notified once for the drain.
    std::vector<ModelloSpot::Riga>* m_blocco = nullptr;
    std::optional<std::pair<dxcluster::DxSpot, QString>> m_notifica_blocco;
};

}  // namespace zok
