#pragma once
// The SQLite safety copy of the official log: one database per profile in the
// backup folder, rotated copies of the last states, and the read-only readers
// the restore window uses. Also the small sqlite3 wrapper the database imports
// share.

#include "utils/qso_record.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;

namespace zok {

// --- sqlite3 wrapper -------------------------------------------------------

// An SQLite failure; its text is the database's own message.
class ErroreSqlite : public std::runtime_error {
public:
    explicit ErroreSqlite(const QString& testo, int codice = 0)
        : std::runtime_error(testo.toStdString()), m_testo(testo), m_codice(codice) {}
    const QString& testo() const { return m_testo; }
    int codice() const { return m_codice; }  // SQLite's result code, 0 when not known
    // The code of a database whose schema is not the safety copy's own.
    static constexpr int ESTRANEO = -1;
    // The file is not a database, or a damaged one.
    bool danneggiato() const;

private:
    QString m_testo;
    int m_codice = 0;
};

class Istruzione;

// One connection, used by one thread at a time. Every failure raises ErroreSqlite.
class Connessione {
public:
    Connessione() = default;
    ~Connessione();
    Connessione(const Connessione&) = delete;
    Connessione& operator=(const Connessione&) = delete;

    // Read-only: never creates or changes the file. Raises when the file is
    // missing or is not a database (the check reads its schema).
    static Connessione sola_lettura(const QString& path);
    // Read-write, creating the file when missing.
    static Connessione scrittura(const QString& path);
    Connessione(Connessione&& o) noexcept : m_db(o.m_db) { o.m_db = nullptr; }
    Connessione& operator=(Connessione&& o) noexcept {
        if (this != &o) {
            chiudi();
            m_db = o.m_db;
            o.m_db = nullptr;
        }
        return *this;
    }

    void esegui(const char* sql);
    Istruzione prepara(const QString& sql);
    void chiudi() noexcept;
    bool aperta() const { return m_db != nullptr; }
    sqlite3* handle() const { return m_db; }
    [[noreturn]] void solleva(int rc) const;

    // Table names from the schema, in schema order.
    QStringList tabelle();
    // Column names of a table, in table order; `tabella` must be one of
    // `tabelle()` (checked), and is quoted in the query.
    QStringList colonne(const QString& tabella);

private:
    sqlite3* m_db = nullptr;
};

// A prepared statement; values are bound, never written into the SQL.
class Istruzione {
public:
    Istruzione(Connessione& c, sqlite3_stmt* s) : m_c(&c), m_s(s) {}
    Istruzione(Istruzione&& o) noexcept : m_c(o.m_c), m_s(o.m_s) { o.m_s = nullptr; }
    ~Istruzione();
    Istruzione(const Istruzione&) = delete;
    Istruzione& operator=(const Istruzione&) = delete;

    void lega(int i, QStringView testo);  // 1-based
    // One step: true while a row is there.
    bool passo();
    void azzera();  // reset for the next binding
    int numero_colonne() const;
    QString nome_colonna(int i) const;
    bool nullo(int i) const;
    QString testo(int i) const;
    qint64 intero(int i) const;
    sqlite3_stmt* handle() const { return m_s; }
    // Changes made by the last step that wrote.
    int modifiche() const;

private:
    Connessione* m_c;
    sqlite3_stmt* m_s;
};

// A name taken from a file, quoted as an SQL identifier ("a""b").
QString quota_identificatore(const QString& nome);

// --- safety copy -----------------------------------------------------------

// The 20 columns of the `qso` table, in table order.
const QStringList& colonne_qso();

// The database file name for a profile name, or for the saved log's file name
// when no profile is active: only ASCII letters, digits, "_" and "-" kept,
// "log" when nothing is left. A name kept whole gives "<name>.sqlite"; any
// other also takes a short stable mark of the whole name ("Citt.603daf6d.sqlite"),
// so that two different names never share a database.
QString nome_file_db(const std::optional<QString>& profilo, const QString& adif_path);
// The name the same database had before the mark: the kept characters only
// (equal to nome_file_db for a name kept whole).
QString nome_file_db_senza_marca(const std::optional<QString>& profilo, const QString& adif_path);
// A short stable mark of a whole name: 8 hexadecimal digits of its SHA-256.
QString marca_nome(const QString& nome);
// The database a profile had in `cartella` under its name without the mark,
// when it is there, the marked one is not, and no other profile of `profili`
// led to that name too (so it can only be this profile's); else empty.
QString db_precedente_del_profilo(const QString& cartella, const QString& profilo, const nlohmann::ordered_json& profili);

// The `extra` column of a record: a JSON object of every field outside the
// columns (and `id`), names in lower case, in field order, or no value.
std::optional<QString> extra_json(const QsoRecord& q);

class LogDB {
public:
    // Opens or creates the database (and its folder), write-ahead journal,
    // synchronous NORMAL, table and indexes made when missing. Raises
    // ErroreSqlite, with the code ESTRANEO and nothing changed for a database
    // of another schema.
    explicit LogDB(const QString& path);
    ~LogDB();
    LogDB(const LogDB&) = delete;
    LogDB& operator=(const LogDB&) = delete;

    const QString& path() const { return m_path; }

    // Inserts one row per record in list order; with `salta_dup` a record
    // repeating the (call, qso_date, time_on, band, mode) of a stored row is
    // skipped. (rows inserted, rows skipped).
    std::pair<int, int> importa(const QsoList& qsos, bool salta_dup = true);
    void svuota();
    // Deletes every row and inserts the list as importa does, in one
    // transaction: a failure leaves the previous content as it was.
    std::pair<int, int> sostituisci(const QsoList& qsos);
    // Writes a complete, synced copy under a temporary name that the restore
    // listing does not match, then moves .bak1..bak4 one place down and
    // renames the copy to .bak1. A temporary copy left by an interrupted
    // rotation is removed first. The path of the new first copy, no value on
    // any failure; every older copy stays readable.
    std::optional<QString> backup_rotante(int copie = 5);
    void close();

private:
    int inserisci(const QsoList& qsos, bool salta_dup, bool dedup_in_memoria = false);
    // Runs the steps in one transaction, rolled back when any step raises.
    template <typename F>
    auto in_transazione(F&& passi);

    QString m_path;
    Connessione m_c;
};

// The temporary name of the copy being made for `db_path`, beside it.
QString copia_temporanea(const QString& db_path);

// Tests only: called with a step's name between the steps of the rotation
// ("copia_in_corso", "copia_completa", "ruotata_<n>", "rinominata"), where
// they stop the copy as a kill would. Empty: nothing is called.
void imposta_punti_rotazione(std::function<void(const QString& passo)> f);

// What a file at a database path is to the safety copy.
enum class StatoDb {
    Mancante,     // no file
    Vuoto,        // an empty file or a database without tables: ours to fill
    Nostro,       // the table `qso` with this store's columns, nothing else
    Estraneo,     // a database with another schema
    Danneggiato,  // not a database, or a damaged one
    Illeggibile,  // could not be opened for another reason (permissions, locks)
};
StatoDb stato_db(const QString& path);

// Sets a database aside beside itself, with its journal files, as
// "<path>.corrupt-<UTC timestamp>"; answers the new path, empty on failure
// (then nothing was moved).
QString metti_da_parte_db(const QString& path);

// Every row of `qso` as records, ordered by qso_date then time_on; the file is
// opened read-only. Raises ErroreSqlite with the database's text.
QsoList leggi_qsos(const QString& path);

struct InfoDb {
    std::optional<qint64> righe;  // no value when the file cannot be opened and counted
    qint64 mtime = 0;             // seconds; 0 when the file is missing
};
InfoDb info_db(const QString& path);

// The databases and rotated copies of a folder (not its subfolders), newest first.
struct VoceBackup {
    QString path;
    QString nome;
    std::optional<qint64> righe;
    qint64 mtime = 0;
};
QList<VoceBackup> elenca_backup(const QString& cartella);

// --- the mirror after a save -----------------------------------------------

// The lock the copies share, with the save count of each database so that a
// copy that waited on the lock never overwrites a newer state.
struct MirrorLock {
    std::mutex scrittura;
    std::mutex stato;
    std::map<QString, quint64> ultima_richiesta;

    // The copies under way: the program's end lets them finish, so that no
    // worker is still writing while the program's own data goes.
    void inizia_copia();
    void fine_copia();
    // Waits until no copy is under way, at most `limite`; true when none is.
    bool attendi_copie(std::chrono::milliseconds limite);

private:
    std::mutex m_attivi_m;
    std::condition_variable m_attivi_cv;
    int m_attivi = 0;
};

enum class EsitoMirror { Ok, Fallito, Superata };

struct CopiaMirror {
    QString db_path;
    QsoList snapshot;  // records of its own, not shared with the log
    quint64 numero = 0;
    // The database this one had under its name without the mark, taken over
    // (with its rotated copies) when db_path does not exist yet; empty: none.
    QString precedente;
};

// Moves the database `da`, its journals and rotated copies to the names of
// `a`, unless `a` already exists; the database itself goes last, so a stop
// half-way is finished by the next call. True when `a` is there afterwards.
bool adotta_db(const QString& da, const QString& a);

// Fixes the snapshot on the calling thread: deep copies of the records, and
// the copy's place in the order of saves of that database.
CopiaMirror prepara_mirror(MirrorLock& lock, const QString& db_path, const QsoList& qsos);
// The copy itself: sostituisci, then five rotated copies. False on any failure,
// a failed rotation included. A damaged database, or one with a foreign
// schema, is never written into: it is set aside (its new path goes to
// `messo_da_parte`) and a fresh one is made. Never raises.
bool mirror_db(const QString& db_path, const QsoList& snapshot, QString* messo_da_parte = nullptr);
// Takes the lock and writes the copy, unless a newer save of the same database
// has been asked for meanwhile (Superata). Never raises.
EsitoMirror esegui_mirror(MirrorLock& lock, const CopiaMirror& copia, QString* messo_da_parte = nullptr);

}  // namespace zok
