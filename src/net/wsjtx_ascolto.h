#pragma once
// The live listener's work without its window: the port and address rules,
// the socket and receive thread, the queue of decoded QSOs, and the step that
// puts one received row into the log at most once.

#include <functional>
#include "net/ricevitore_udp.h"
#include "utils/qso_record.h"

#include <QHostAddress>
#include <QString>
#include <deque>
#include <optional>

namespace zok::wsjtx {

// The port entry's text, trimmed, as a whole number (no range check).
std::optional<qint64> porta_da_testo(const QString& testo);
// The multicast group named by the address entry: not empty and its first
// dot-separated part a whole number from 224 to 239; else unicast.
std::optional<QHostAddress> gruppo_da_indirizzo(const QString& testo);

class AscoltoWsjtx {
public:
    // Opens the socket (bound to every interface; joins the group when one is
    // given) and starts the receive thread. False with the error text.
    bool avvia(qint64 porta, const std::optional<QHostAddress>& gruppo, QString* errore);
    void ferma();
    bool in_ascolto() const { return m_ricevitore.in_ascolto(); }
    // The thread ended by a receive error (its text in errore()).
    bool terminato_per_errore() const { return m_ricevitore.terminato_per_errore(); }
    QString errore() const { return m_ricevitore.errore(); }
    quint16 porta_locale() const;
    // Every decoded QSO waiting, in arrival order.
    std::deque<QsoPtr> prendi() { return m_coda.prendi(); }

private:
    RicevitoreUdp m_ricevitore;
    CodaSicura<QsoPtr> m_coda;
};

// One row of the listener's table.
struct RigaRicevuta {
    QsoPtr qso;             // as received, end date and time included
    bool nel_log = false;   // already added: a row reaches the log once
};

// The copy that goes into the log: the record without qso_date_off and time_off.
QsoPtr copia_per_log(const QsoRecord& qso);
// Hands the row's log copy to `aggiungi` (which answers whether the log took
// it, false when the log already held that QSO) unless the row is in the log
// already; true when the log took it. Either way the row counts as logged.
bool aggiungi_riga_al_log(RigaRicevuta& riga, const std::function<bool(const QsoPtr&)>& aggiungi);

}  // namespace zok::wsjtx
