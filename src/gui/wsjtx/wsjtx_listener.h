#pragma once
// WSJTXListener: receives the QSOs that WSJT-X logs and puts them into the
// main window's log, at once (auto-add) or when the operator picks them. The
// socket, the thread and the add step live in net/wsjtx_ascolto.

#include "gui/top_bar.h"
#include "net/wsjtx_ascolto.h"
#include "platform/pianificatore.h"

#include <QPointer>
#include <QWidget>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace zok {

class BrannocApp;

class WSJTXListener : public QWidget {
    Q_OBJECT
public:
    WSJTXListener(QWidget* parent, BrannocApp* app_ref);
    ~WSJTXListener() override;

    void _toggle();
    void _start();
    void _stop();
    void _chiudi();
    void _processa_coda();
    void _mostra(const QsoPtr& qso);
    void _aggiungi_selezionato();
    // Adds a row's record to the log; false when it is there already.
    bool _add_al_log(int riga_id);

    bool _running() const { return m_ascolto.in_ascolto(); }
    QLineEdit* entry_indirizzo() const { return m_indirizzo; }
    QLineEdit* entry_porta() const { return m_porta; }
    QPushButton* bottone_avvia() const { return m_avvia; }
    QPushButton* bottone_aggiungi() const { return m_aggiungi; }
    QCheckBox* check_auto() const { return m_auto; }
    QLabel* etichetta_stato() const { return m_stato; }
    QTableWidget* tabella() const { return m_tabella; }
    quint16 porta_locale() const { return m_ascolto.porta_locale(); }
    const std::vector<wsjtx::RigaRicevuta>& _qso_ricevuti() const { return m_righe; }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    bool _avvia_accanto_al_monitor(qint64 porta, const QHostAddress& gruppo, QString* errore);
    void _mostra_fermo();
    void _arma_coda();

    QPointer<BrannocApp> m_app;
    wsjtx::AscoltoWsjtx m_ascolto;
    std::vector<wsjtx::RigaRicevuta> m_righe;  // by row id, for the life of the window
    QLineEdit* m_indirizzo = nullptr;
    QLineEdit* m_porta = nullptr;
    QPushButton* m_avvia = nullptr;
    EtichettaElisa* m_stato = nullptr;
    QCheckBox* m_auto = nullptr;
    QTableWidget* m_tabella = nullptr;
    QPushButton* m_aggiungi = nullptr;
    AfterHandle m_job = 0;
    bool m_chiuso = false;
    bool m_mostra_ascolto = false;  // the window shows the listening state
};

}  // namespace zok
