#pragma once
// The merge of log files: reading each file, settling one station callsign,
// removing exact and time-window duplicates, sorting, the summary lines, and
// the merged ADIF file.

#include "utils/qso_record.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace zok {

// The QSO's start in whole seconds since 1970-01-01 00:00 UTC: qso_date
// (trimmed, exactly 8 characters) and time_on (trimmed, padded on the right
// with "0" and cut to six characters) read as YYYYMMDDHHMMSS. No value when
// they do not form a valid date-time.
std::optional<qint64> _utc_sec(const QsoRecord& q);

// The exact duplicate key: call, qso_date, time_on to the minute (padded on
// the right with "0"), band and mode. Nearer pairs are the time window's.
QString chiave_esatta(const QsoRecord& q);

// The tolerance entry in seconds: a whole number, 60 when it is not one.
int tolleranza_secondi(const QString& testo);

// One file of the list as read.
struct FileUnione {
    QString nome;      // the file's name without its folder
    QsoList qsos;
    QString callsign;  // first station_callsign, trimmed and upper case, or "?"
    std::optional<QString> errore;
};

// Reads each path with the merge reader (Cabrillo or ADIF); a file that
// fails carries its error and no records. `righe` gets the "OK" / "ERRORE" lines.
QList<FileUnione> leggi_file_unione(const QStringList& paths, QStringList* righe);

// The first non-empty station_callsign of the records, trimmed and in upper
// case, or "?".
QString callsign_dei_record(const QsoList& qsos);
// The callsign question's choices: distinct callsigns in order of first
// appearance, without empty ones and "?".
QStringList scelte_callsign(const QStringList& calls_per_file);

struct OpzioniUnione {
    bool esatti = true;
    bool finestra = true;
    QString tolleranza = QStringLiteral("60");
    bool ordina = true;
};

struct EsitoUnione {
    QsoList qsos;
    int originali = 0;
    int rimossi = 0;
    QStringList righe;       // summary lines, from the callsign step on
    bool annullata = false;  // the callsign question was closed: nothing merged
};

// The callsign question's answer: a callsign, or none (nothing to choose);
// `annullata` when the operator closed it, which stops the merge.
struct RispostaCallsign {
    std::optional<QString> callsign;
    bool annullata = false;
};
// The callsign question, given the files that were read.
using DomandaCallsign = std::function<RispostaCallsign(const QList<const FileUnione*>& letti)>;

// Joins the records of the files that were read, in list order, and runs the
// callsign, duplicate and sort steps.
EsitoUnione unisci_file(const QList<FileUnione>& files, const OpzioniUnione& opzioni, const DomandaCallsign& chiedi);

// What Merge and load hands to the main window: the merged list, the name
// the merged log goes by until it is saved, and the folder of the first file
// of the list, where that first save starts.
struct RisultatoUnione {
    QsoList qsos;
    QString nome;
    QString cartella;
};

// The merged ADIF file: the fixed short header, then the records as the
// ADIF writer writes them.
QByteArray adif_unito_bytes(const QsoList& qsos);

}  // namespace zok
