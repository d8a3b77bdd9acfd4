#pragma once
// Log imports: the smart ADIF import (preview figures, duplicate skip, add or
// replace) and the readers of the Log4OM and Ham Radio Deluxe databases.

#include "utils/qso_record.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace zok {

// --- log order ---------------------------------------------------------------

// Sorts the log in place, stable, by (qso_date trimmed, time_on trimmed and
// padded on the right with zeros to six characters).
void ordina_log(QsoList& qsos);
// The start-time order of that sort (-1, 0, 1).
int confronta_ora(QStringView a, QStringView b);

// --- duplicate key -------------------------------------------------------------

// Same call, band and mode in the same fixed two-minute slot (slots start on
// even minutes, counted from 1970-01-01 00:00 UTC).
struct ChiaveDup {
    // call in upper case, band in lower case and mode in upper case, each
    // trimmed, joined by U+0000.
    QString testo;
    qint64 blocco = 0;
    // False when the QSO has no valid date and start time: such QSOs are never
    // taken for duplicates of each other.
    bool valida = false;
    bool operator==(const ChiaveDup& o) const { return blocco == o.blocco && testo == o.testo; }
};
size_t qHash(const ChiaveDup& k, size_t seed = 0) noexcept;

ChiaveDup chiave_dup(const QsoRecord& q);
// The two-minute slot of a date and start time; no value when they do not
// form a valid date-time.
std::optional<qint64> blocco_due_minuti(QStringView qso_date, QStringView time_on);

// --- smart ADIF import -----------------------------------------------------

// YYYYMMDD as dd/mm/yyyy; "?" for anything that is not 8 characters long.
QString fmtd(const QString& data);

// What the preview shows of a file's records.
struct AnteprimaImport {
    int totali = 0;
    QString data_min, data_max;  // YYYYMMDD, empty when no record has a date
    int stazioni = 0;
    int con_loc = 0;
    int perc_loc = 0;
    int lotw = 0;
    QString bande;  // "20m(5), 40m(3)", "—" when none
    QString modi;
    QString origine;  // program that wrote the file, empty when unknown
};
AnteprimaImport calcola_anteprima(const QsoList& qsos, const QString& path);
// The six commonest values of a field, as "value(count)" joined by ", "; equal
// counts keep the order of first appearance; "—" when none.
QString piu_frequenti(const QsoList& qsos, QStringView campo, bool maiuscolo, int quanti = 6);
// The program named by <programid:n> in the first 2000 characters of a file.
QString origine_file(const QString& path);

// Records up to this many get a selection list; larger files import whole.
constexpr int MAX_SELEZIONE_IMPORT = 3000;

// One row of the selection list.
struct RigaAnteprima {
    QString call, data, ora, banda, modo;
};
RigaAnteprima riga_anteprima(const QsoRecord& q);

struct EsitoImport {
    QsoList tenuti;
    int saltati = 0;
};
// The candidates left after the duplicate skip. When adding, the keys of the
// current log count as seen; duplicates inside the candidates keep the first.
EsitoImport filtra_duplicati(const QsoList& log_attuale, const QsoList& candidati, bool aggiungi, bool salta_dup);
// Adds the records at the end of the log, or makes them the whole log, then
// sorts the log.
void applica_import(QsoList& log, const QsoList& tenuti, bool aggiungi);

// --- Log4OM and Ham Radio Deluxe databases -------------------------------------

struct LetturaDb {
    enum class Stato { Ok, NessunaTabella, NessunQso };
    Stato stato = Stato::Ok;
    QsoList qsos;
    QString tabella;
    qint64 righe = 0;
    QStringList colonne;
    // Log4OM: one report line per table; HRD: the table names.
    QStringList diagnosi;
};

// Column name normalised for the Log4OM alias table.
QString norm_key_l4o(const QString& colonna);
// The call column among lower-case column names, or no value.
std::optional<QString> trova_col_call(const QStringList& colonne_minuscole);
// The ADIF field of a normalised Log4OM column name, empty when unknown.
QString campo_l4o(const QString& nome_normalizzato);
// The ADIF field of a Ham Radio Deluxe column (lower case), empty when unknown.
QString campo_hrd(const QString& colonna_minuscola);

// Both readers open the file read-only and never write it. An SQLite failure
// raises ErroreSqlite (utils/db.h); the result says when no table or no QSO
// was found.
LetturaDb leggi_log4om(const QString& path);
LetturaDb leggi_hrd(const QString& path);

}  // namespace zok
