#pragma once
// The recovery file of a log: every QSO logged since the log was last saved,
// appended and synced to a file in the backup folder before the insertion
// returns, so that a crash or a power cut costs no contact. A save of the log,
// or giving up its changes, empties it; the next opening of the log (or the
// next start) offers what it still holds.
//
// One file per log, known by the log's absolute path; a log with no file yet
// (a new or merged one) has one of its own. The file is ADIF: a header that
// names its log, then one record per QSO.

#include "utils/qso_record.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace zok {

class AreaLog;

// True for a log that has a file of its own (an absolute path).
bool log_con_file(const QString& percorso_log);

// The folders recovery files are kept in, in order: the backup folder, then
// "Recupero" in the data folder for when the backup folder cannot be written
// (a drive that has gone, a folder made read-only).
QStringList cartelle_recupero(const QString& backup, const QString& dati);

// The recovery file of the log at `percorso_log` in `cartella`:
// "recupero_<name>_<8 hex digits of the path>.adi", or "recupero_nuovo_log.adi"
// for a log with no file.
QString file_recupero(const QString& cartella, const QString& percorso_log);

// The recovery file of the contest QSOs waiting for the contest file at
// `percorso_contest`: "recupero_contest_<name>_<8 hex digits>.adi".
QString file_recupero_contest(const QString& cartella, const QString& percorso_contest);

// Appends `qsos` to the recovery file of `percorso_log`, writing its header
// first when the file is new; synced before it answers. False with the reason.
bool aggiungi_a_recupero(const QString& file, const QString& percorso_log, const QsoList& qsos,
                         QString* errore = nullptr);

struct LetturaRecupero {
    enum class Stato {
        Assente,      // no file
        Valido,       // read; `qsos` may be empty
        Danneggiato,  // not a recovery file, or records that cannot be read
        AltroLog,     // the file of another log (its header names `percorso_log`)
    };
    Stato stato = Stato::Assente;
    QString file;
    bool contest = false;      // contest QSOs waiting for the contest file `percorso_log`
    QString percorso_log;      // the log its header names ("" for a log with no file)
    QsoList qsos;              // whole records, in the order they were logged
    bool ultimo_tagliato = false;  // a record cut by a crash was left out
    QString errore;            // why it is damaged
};

// Reads a recovery file; `percorso_atteso`, when given, is the log it should
// belong to.
LetturaRecupero leggi_recupero(const QString& file, const std::optional<QString>& percorso_atteso = std::nullopt);

// Every recovery file in `cartella`, read.
QList<LetturaRecupero> recuperi_in_cartella(const QString& cartella);

// Writes the contest QSOs still waiting for `percorso_contest` as its recovery
// file, whole, in the first of `cartelle` where that works (removing it from
// the others); no QSO left removes it everywhere. False when no folder took it.
bool scrivi_recupero_contest(const QStringList& cartelle, const QString& percorso_contest, const QsoList& qsos,
                             QString* errore = nullptr);
// Keeps the contest QSOs that wait in memory (utils/contest.h) in their
// recovery files from now on.
void segui_attese_contest(std::function<QStringList()> cartelle);

// The recovered QSOs that `log` does not hold (the same contact as a QSO from
// outside: call, date, start time, band, mode), in the order they were logged.
QsoList qso_da_recuperare(const QsoList& log, const QsoList& recuperati);

// Sets the file aside beside itself ("<name>.da_parte-YYYYMMDD-HHMMSS[-n]"),
// never deleting it; the new path, or empty text when it could not be moved.
QString metti_da_parte(const QString& file);
// Empties a recovery file (it is removed); true when it is gone.
bool svuota_recupero(const QString& file);

// Keeps the open log's recovery file in step with the workspace: QSOs logged
// are appended at once, in the first folder of `cartelle` that takes them; a
// save of the whole log, or its changes given up, empty it in every folder.
// `cartelle` is asked at each use.
class GiornaleRecupero : public QObject {
    Q_OBJECT
public:
    GiornaleRecupero(AreaLog& area, std::function<QStringList()> cartelle, QObject* parent = nullptr);
    // The open log's recovery file in the first folder (where it is written
    // while that folder can be), and in every folder.
    QString file_corrente() const;
    QStringList file_correnti() const;
    // Stops writing (tests that stand in for a killed program).
    void sospendi(bool s) { m_sospeso = s; }

Q_SIGNALS:
    // An append failed; said once per file and reason, so the operator
    // hears it without a box at every QSO.
    void scrittura_fallita(const QString& motivo);

private:
    void aggiungi(const QsoList& qsos);
    void svuota();
    AreaLog& m_area;
    std::function<QStringList()> m_cartelle;
    // The log whose file the journal keeps: a save that gives the log
    // another file (onto the official log) empties the old one too.
    QString m_percorso_seguito;
    QString m_ultimo_errore;
    bool m_sospeso = false;
};

}  // namespace zok
