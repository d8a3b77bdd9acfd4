#pragma once
// The export queue: hand-picked QSOs in the order they were queued, kept as
// the shared records themselves. A record counts as queued when it is one of
// them, or when its signature (call, date, time, band, mode, satellite,
// trimmed and in upper case) equals one of theirs, so that the marks survive
// a search, a filter and a reload that rebuilt equal records.

#include "utils/qso_record.h"

#include <QHash>
#include <QString>
#include <array>

namespace zok {

// The signature of a QSO: call, qso_date, time_on, band, mode, sat_name,
// each trimmed and in upper case (a missing field is empty).
using FirmaQso = std::array<QString, 6>;
FirmaQso qso_sig(const QsoRecord& q);
bool stessa_firma(const QsoRecord& a, const QsoRecord& b);

class CodaExport {
public:
    CodaExport() = default;
    CodaExport(const QsoList& voci) { assegna(voci); }  // NOLINT: a list reads as a queue
    CodaExport(std::initializer_list<QsoPtr> voci) { assegna(QsoList(voci)); }

    const QsoList& lista() const { return m_voci; }
    qsizetype size() const { return m_voci.size(); }
    bool isEmpty() const { return m_voci.isEmpty(); }

    // Position of the first entry that is the record itself, else of the
    // first entry with its signature, else -1.
    int trova(const QsoRecord& q) const;
    // The same answer as trova() >= 0, without a search of the list.
    bool contiene(const QsoRecord& q) const;
    bool contiene(const QsoRecord* q) const { return q && contiene(*q); }

    // Appends the record unless it is queued already; true when appended.
    bool aggiungi(const QsoPtr& q);
    int aggiungi_tutti(const QsoList& lista);  // how many were appended
    // Appends the record when it is not queued, else removes the entry that
    // matched it; true when it is now queued.
    bool toggle(const QsoPtr& q);
    // Removes the entry that matches the record; true when one was removed.
    bool rimuovi(const QsoRecord& q);
    void svuota();
    // Queued records edited in place may have a new signature: read them
    // again (the commands that edit call, date, time, band, mode or satellite
    // do). Until then an equal record may miss its mark, never gain a wrong one.
    void reindicizza();

private:
    void assegna(const QsoList& voci);
    void indicizza(const QsoRecord& q, int verso);
    void rimuovi_a(int pos);
    QsoList m_voci;
    QHash<const QsoRecord*, int> m_per_record;  // entries per record object
    QHash<quint64, int> m_per_firma;             // entries per signature hash
};

// The record's signature hash (the same for records of equal signature).
quint64 hash_firma(const QsoRecord& q);

// Each queued entry as the log holds it: the entry itself when it is in the
// log, else the first record of the log with its signature not already
// taken by another entry; entries with neither are left out when
// `solo_nel_log`, else kept as they are. Queue order, no record twice.
QsoList risolvi_nel_log(const CodaExport& coda, const QsoList& log, bool solo_nel_log);

}  // namespace zok
