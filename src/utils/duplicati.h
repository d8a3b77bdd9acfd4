#pragma once
// The duplicate finder's logic: the start of a QSO in minutes, the grouping
// of QSOs that look like one contact logged more than once, the rows of the
// result table, and deletion with an undo that puts the records back where
// they were while keeping what was added since.

#include "utils/qso_record.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace zok {

// The QSO's start in whole minutes since 1970-01-01 00:00 UTC: qso_date
// (trimmed, exactly 8 characters) plus the hours and minutes of time_on,
// trimmed and filled on the left with zeros to 4 characters (seconds are
// ignored; 25 hours runs into the next day). No value when the date is not
// a valid date or the hour and minute characters are not digits.
std::optional<qint64> _minuti_assoluti(const QsoRecord& q);

struct CriteriDuplicati {
    bool call = true;
    bool data = true;
    bool banda = true;
    bool modo = true;
    bool tolleranza = true;
    int minuti = 1;
};

// The tolerance entry: a whole number, 1 when the text is not one.
int tolleranza_minuti(const QString& testo);

struct GruppoDuplicati {
    QStringList chiave;
    QsoList qsos;
};

// Every group of the log under the criteria, in display order.
QList<GruppoDuplicati> cerca_duplicati(const QsoList& log, const CriteriDuplicati& c);

// A row of the result table: "g" + group + "_" + position, both from 0.
QString id_riga_dup(int gruppo, int posizione);
// The cells after the tick column, up to the delete column: group ("#n"),
// date, UTC, call, band, mode, RST TX, RST RX, country.
QStringList celle_dup(const QsoRecord& q, int gruppo);

// Records taken out of a list, each with the record it followed there (the
// nearest one that stayed) and its former index, so that they can be put back.
struct RecordTolti {
    struct Voce {
        QsoPtr qso;
        const QsoRecord* dopo = nullptr;  // null: at the head of the list
        qsizetype indice = 0;
    };
    std::vector<Voce> voci;  // in their former order
};

// Removes the records of `via` (by identity) from `lista`, keeping the order.
RecordTolti togli_record(QsoList& lista, const QSet<const QsoRecord*>& via);
// Puts the records back after the record each followed; records added since
// stay where they are. A record whose predecessor has gone returns at its
// former index (or the end); a record already in the list is not doubled.
void rimetti_record(QsoList& lista, const RecordTolti& tolti);
// False when none of the records the removed ones followed is in `lista` any
// more (another log was opened meanwhile): putting them back would mix logs.
bool stessa_lista(const RecordTolti& tolti, const QsoList& lista);

}  // namespace zok
