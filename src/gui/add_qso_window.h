#pragma once
// The Add QSO window: the operator logs a contact by hand, live from the rig
// clock and rig, typed in afterwards, or in a contest. The logic it runs lives
// in utils/aggiungi_qso; this class holds the widgets and wires them.
//
// add_qso_window.cpp: building, modes, clock, picker, close;
// add_qso_window_assistenza.cpp: previous QSOs, country and zones, lookups,
// the satellite leg; add_qso_window_radio.cpp: rig card, poll, insertion.

#include "platform/pianificatore.h"
#include "net/lookup.h"
#include "radio/aggiungi_qso_radio.h"
#include "utils/aggiungi_qso.h"
#include "utils/indice_nominativi.h"
#include "utils/lavori.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QGridLayout;

namespace zok {

class BrannocApp;
class ContestAq;
class LettoreRig;

// A value shown by a menu but kept apart from it: any text is accepted, and
// a text the menu does not offer is shown as the menu's placeholder.
class VariabileAq : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    QString get() const { return m_valore; }
    void set(const QString& v);
Q_SIGNALS:
    void cambiata(const QString& valore);

private:
    QString m_valore;
};

class AddQsoWindow : public QWidget {
    Q_OBJECT
public:
    // The top-level window only; _costruisci() builds the form.
    explicit AddQsoWindow(BrannocApp& app);
    ~AddQsoWindow() override;
    void _costruisci();

    // --- handles other windows fill ---
    QLineEdit* _aq_call = nullptr;
    QLineEdit* _aq_freq = nullptr;
    VariabileAq* _aq_var_banda = nullptr;
    VariabileAq* _aq_var_modo = nullptr;
    QLineEdit* _aq_sat = nullptr;
    QLineEdit* _aq_country = nullptr;
    void _aq_verifica_sat() { _verifica_satellite(); }

    // --- the rest of the form ---
    QLineEdit* e_data = nullptr;
    QLineEdit* e_ora = nullptr;
    QLineEdit* e_locator = nullptr;
    QLineEdit* e_nome = nullptr;
    QLineEdit* e_qth = nullptr;
    QLineEdit* e_cqz = nullptr;
    QLineEdit* e_ituz = nullptr;
    QLineEdit* e_state = nullptr;
    QLineEdit* e_rst_tx = nullptr;
    QLineEdit* e_rst_rx = nullptr;
    QComboBox* om_banda = nullptr;
    QComboBox* om_modo = nullptr;
    QComboBox* om_banda_rx = nullptr;
    VariabileAq* _var_banda_rx = nullptr;
    QLineEdit* e_freq_rx = nullptr;
    QLineEdit* e_sat_mode = nullptr;
    QLabel* lbl_sat_status = nullptr;
    QLabel* lbl_contatore = nullptr;
    QPushButton* btn_inserisci = nullptr;
    QPushButton* btn_chiudi = nullptr;
    QPushButton* btn_leggi_radio = nullptr;
    QPushButton* btn_calendario = nullptr;
    QList<QPushButton*> btn_modi;  // Live, Manual, Contest
    QWidget* _lookup_row = nullptr;
    QPushButton* btn_lookup_hq = nullptr;
    QPushButton* btn_lookup_qrz = nullptr;
    QWidget* _contest_head = nullptr;
    QWidget* _contest_bar = nullptr;
    QList<QWidget*> _rx_widgets;

    // previous-QSO panel
    QFrame* b4_header = nullptr;
    QLabel* b4_titolo = nullptr;
    QLabel* b4_slot = nullptr;
    QLabel* b4_riepilogo = nullptr;
    QListWidget* b4_lista = nullptr;
    QsoList _qb_rows;

    // rig card
    QFrame* _radio_card = nullptr;
    QLabel* rc_cat = nullptr;
    QLabel* rc_freq = nullptr;
    QLabel* rc_banda = nullptr;
    QLabel* rc_modo = nullptr;
    QLabel* rc_split = nullptr;
    QPushButton* rc_leggi = nullptr;
    LettoreRig* _rig_lettore = nullptr;  // the card's readings, from the rig's worker
    int _letture_in_corso = 0;           // reads into the form waiting: 1 silent, 2 with messages

    // --- state ---
    QString _modo = QStringLiteral("live");
    bool _orologio_live = true;
    bool _country_auto = true;
    int _n_inseriti = 0;
    CoppiaRig _ultima_coppia;
    AfterHandle _tick_job = 0;
    AfterHandle _poll_job = 0;
    AfterHandle _sync_job = 0;
    // Contest mode: the head, bar and session (add_qso_window_contest.cpp).
    ContestAq* _contest = nullptr;
    QString _contest_nome() const;
    void _crea_contest();

    // --- operations ---
    void _applica_modo(const QString& label);
    void _tick();
    void _su_cambio_banda();
    void _su_cambio_modo();
    void _apri_calendario();
    QPointer<QWidget> _calendario;
    void _on_close();

    void _aggiorna_qso_before(const QString& call);
    void _su_country_edit() { _country_auto = false; }
    void _riempi_zone(const QString& country, const QString& dxcc = {});
    void _applica_paese(const RiempimentoPaese& r);
    CampiPaese m_paese_scritto;  // what the country fill holds in its entries as its own
    void _qb_click(int riga);  // line number, from 1
    // Opens the QSO editor on an index of the active list (the main window's).
    std::function<void(int)> _apri_editor;
    // HamQTH or QRZ on a worker; the answer fills the form when it comes.
    void _aq_lookup(const QString& source);
    void _aq_applica_lookup(const QString& titolo, const EsitoLookup& esito);
    bool _aq_lookup_in_corso() const { return m_lookup.attivo(); }
    void _verifica_satellite();
    void _pulisci_rx();
    void _riempi_rx(const SatelliteInfo& info);
    void _mostra_rx(bool mostra);
    void _imposta_stato_sat(const QString& testo, const QString& colore);

    void _radio_sync_form();
    void _radio_poll();
    void _sync_iniziale(int tentativo);
    // Reads the rig into the form; with `stato_dopo` the card's status line
    // shows it again once the form is filled (the poll's own line).
    void _leggi_da_radio(bool silent, const std::optional<QString>& stato_dopo = std::nullopt);
    void inserisci();

public Q_SLOTS:
    // The call entry's reaction (key release, focus loss); other windows
    // call it after writing the call.
    void _su_cambio_call();

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    BrannocApp& m_app;
    bool m_chiusa = false;
    bool m_invio_al_popup = false;  // this Return was taken by an open list
    Lavoro m_lookup;  // the callsign lookup under way
    // The log by base call, rebuilt at the first keystroke after a change.
    const IndiceNominativi& _indice();

    QWidget* _crea_form();
    QWidget* _crea_pannello_b4();
    QWidget* _crea_scheda_radio();
    void _crea_dati_stazione(QGridLayout* g);
    void _crea_tratta_rx(QGridLayout* g);
    void _stile();
    QString _foglio_stile(bool scuro) const;
};

}  // namespace zok
