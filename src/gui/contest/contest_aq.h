#pragma once
// Contest logging in the Add QSO window: the contest head (name and exchange
// kind), the contest bar (exchanges, serial and the session buttons) and the
// session itself. The window hosts it: it hands over the two places the head
// and the bar fill, its side panel, and a few callbacks; the logic lives in
// utils/contest.

#include "utils/contest.h"
#include "utils/log_profili.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

namespace zok {

class BrannocApp;

// The window's side panel, which the contest panel takes over in Contest mode.
struct PannelloContest {
    QLabel* titolo = nullptr;
    QLabel* slot = nullptr;
    QLabel* riepilogo = nullptr;
    QListWidget* lista = nullptr;
    QsoList* righe = nullptr;  // the records of the shown rows
};

class ContestAq : public QObject {
    Q_OBJECT
public:
    // `finestra` is the Add QSO window (parent of every box).
    ContestAq(BrannocApp& app, QWidget* finestra);

    // What the window offers.
    PannelloContest pannello;
    std::function<QString()> call_corrente;   // the call entry's text
    std::function<QString()> banda_corrente;  // the band menu's value
    std::function<QString()> modo_corrente;   // the mode menu's value
    std::function<void()> su_log;             // the Log button: the window's insertion
    std::function<void()> pulisci_form;       // save and reset: call, country and locator emptied

    // The stored keys (a missing or unreadable profile gives the defaults);
    // call before costruisci().
    void leggi_profilo(const ProfileRecord* profilo);
    void scrivi_profilo(ProfileRecord& profilo) const;

    // Fills the two places the window keeps for the head and the bar, then
    // loads the session of the stored contest name.
    void costruisci(QWidget* head, QWidget* bar);

    QString nome() const;
    TipoScambio tipo() const;
    int seriale() const { return m_seriale; }
    const QsoList& sessione() const { return _contest_qsos; }
    // The session files this window has written to (or tried to).
    const QStringList& file_scritti() const { return m_file_scritti; }

    std::optional<QString> _contest_file_path() const;
    void _contest_carica();
    void _contest_salva();
    void _contest_importa();
    void _contest_salva_reset();
    void _contest_panel(const QString& call);
    void _ct_show();
    void _ct_reset();
    void _ct_meno();
    void _contest_cabrillo();

    // Steps of the insertion in Contest mode for a record the window built:
    // serial, contest fields, reload, append and rewrite, then the bar moves on.
    void registra_qso(const QsoPtr& qso);

    // --- widgets ---
    QComboBox* cb_nome = nullptr;
    QComboBox* om_scambio = nullptr;
    QLineEdit* e_rx = nullptr;
    QLineEdit* e_tx = nullptr;
    QLineEdit* e_fisso = nullptr;
    QLabel* lbl_stato = nullptr;  // a failed write of the session file
    QPushButton* btn_log = nullptr;
    QPushButton* btn_reset = nullptr;
    QPushButton* btn_meno = nullptr;
    QPushButton* btn_fine = nullptr;
    QPushButton* btn_sr = nullptr;
    QPushButton* btn_cbr = nullptr;

    QsoList _contest_qsos;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QString mio_call() const;
    void mostra_esito(const EsitoContest& e, const QString& path, bool scrittura);
    void aggiorna_pannello_corrente();

    BrannocApp& m_app;
    QPointer<QWidget> m_finestra;
    StatoContest m_stato;
    int m_seriale = 1;
    bool m_in_errore = false;
    QStringList m_file_scritti;
};

}  // namespace zok
