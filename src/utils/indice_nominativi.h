#pragma once
// The log by base callsign, for the call assistance: a keystroke finds a
// station's QSOs without walking the log. One index per log workspace,
// shared by every Add QSO window, kept in step with the log's changes
// (records logged, added, edited, removed, moved) instead of being built
// again; another set of records altogether (an open, an undo, an import that
// replaces) is indexed on a worker while the index in place waits.

#include "utils/area_log.h"
#include "utils/lavori.h"
#include "utils/qso_record.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <vector>

namespace zok {

class IndiceNominativi {
public:
    void ricostruisci(const QsoList& log);
    // Follows one change of `log` (the log as it is after it); false when
    // the change calls for a new build (another set of records altogether).
    bool applica(const CambioLog& c, const QsoList& log);
    // The QSOs of the same station as `call`, in log order.
    QsoList trova(const QString& call) const;
    bool vuoto() const { return m_per_base.isEmpty(); }

    // The calls of a log copied on the UI thread, for a build on a worker
    // (which reads the copy, never the records).
    struct Copia {
        QsoList log;
        QString testo;
        std::vector<qsizetype> fine;  // end of each call in `testo`
    };
    static Copia copia(const QsoList& log);
    static IndiceNominativi da_copia(const Copia& c);

private:
    void metti(const QsoPtr& q, const QString& base);
    void togli(const QsoRecord* q, const QString& base);
    // The buckets again in log order, from the bases known (a record not
    // known yet gets its base now); with `basi`, only those stations' lists
    // (every record of the log already known).
    void riordina(const QsoList& log);
    void riordina(const QsoList& log, const QSet<QString>& basi);

    QHash<QString, QsoList> m_per_base;         // base -> QSOs in log order
    QHash<const QsoRecord*, QString> m_base;    // record -> the base it is filed under
};

// The index of one log workspace (a child of it, made at the first ask).
class IndiceNominativiLog : public QObject {
    Q_OBJECT
public:
    static IndiceNominativiLog& di(AreaLog& area);
    // Logs up to this many records are indexed at once on the UI thread.
    static constexpr qsizetype SOGLIA = 5000;

    // Starts the build when there is none yet (a window that will ask soon).
    void prepara();
    // The index as the log is now; a build still under way is done here.
    const IndiceNominativi& indice();
    bool in_costruzione() const { return m_lavoro.attivo() && !m_pronto; }

private:
    explicit IndiceNominativiLog(AreaLog& area);
    void _cambiato(const CambioLog& c);
    void _avvia();
    void _segna_log();
    bool _log_cambiato_altrove() const;

    AreaLog& m_area;
    IndiceNominativi m_indice;
    bool m_costruito = false;  // m_indice holds the log (or will, when the build lands)
    bool m_pronto = false;     // no build under way
    Lavoro m_lavoro;
    std::vector<CambioLog> m_in_attesa;  // changes heard while the build runs
    // The log's list as last seen, to notice a log set up without a change
    // being announced (tests, a list assigned whole).
    const void* m_dati = nullptr;
    qsizetype m_n = -1;
};

}  // namespace zok
