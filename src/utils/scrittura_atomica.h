#pragma once
// The one atomic writer every file of the program goes through: a temporary
// file beside the target, every byte checked as written, synced to disk,
// renamed over the target, then the folder synced. Any failure before the
// rename leaves the old file byte for byte and no temporary file behind.
//
// Its low-level steps sit behind `PassiFile`, so tests can make a write come
// up short, or a sync, close or rename fail.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace zok {

// The steps of one write. Each answers 0 on success, else an errno code
// (ENOSPC, EACCES, EIO...), which becomes the reason shown to the operator.
class PassiFile {
public:
    virtual ~PassiFile() = default;
    // Creates `temp` exclusively for writing, with the permissions of
    // `destinazione` when that file exists.
    virtual int apri(const QString& temp, const QString& destinazione, int& fd) = 0;
    // Writes up to `n` bytes; `scritti` is how many went (possibly fewer).
    virtual int scrivi(int fd, const char* dati, qint64 n, qint64& scritti) = 0;
    // Forces the file's data to the disk.
    virtual int sincronizza(int fd) = 0;
    virtual int chiudi(int fd) = 0;
    // Renames `da` over `a`, replacing it in one step.
    virtual int rinomina(const QString& da, const QString& a) = 0;
    // Forces the folder's entries (the rename) to the disk.
    virtual int sincronizza_cartella(const QString& cartella) = 0;
    virtual int rimuovi(const QString& path) = 0;
    // Opens `path` for appending, creating it when missing (the recovery
    // file's records; the system's open unless a test says otherwise).
    virtual int apri_in_coda(const QString& path, int& fd);
    // Forces the data appended (and the size that reads it back) to the disk,
    // without the rest of the file's details.
    virtual int sincronizza_dati(int fd);
};

// The operating system's steps.
PassiFile& passi_sistema();
// The steps in use; `imposta_passi_file(nullptr)` goes back to the system's.
PassiFile& passi_file();
void imposta_passi_file(PassiFile* p);

// The reason of an errno code in words, in the interface language
// ("spazio su disco esaurito" / "disk full").
QString motivo_errore_file(int codice);

// The text of a failed write of `path`, as every writer of the program says it
// ("Impossibile scrivere log.adi: spazio su disco esaurito. ...").
QString messaggio_errore_scrittura(const QString& path, int codice);

// Writes `dati` over `path` atomically, creating its folder when missing; a
// symbolic link is followed and its target replaced. False with the reason in
// `errore` ("Impossibile scrivere log.adi: spazio su disco esaurito") on any
// failure.
bool scrivi_file_atomico(const QString& path, const QByteArray& dati, QString* errore = nullptr);

// Appends `dati` to `path` and syncs it before answering, creating the file
// and its folder when missing. This is the one writer that does not replace a
// file: the recovery file of unsaved QSOs grows by a record at each insertion
// and must reach the disk before the insertion returns. A failed append is
// cut off again, so the file ends where it ended before; a crash during one
// can leave the last record cut, and its reader drops it. False with the
// reason in `errore`.
bool aggiungi_a_file_sincronizzato(const QString& path, const QByteArray& dati, QString* errore = nullptr);

// --- temporary files ---------------------------------------------------------
//
// Every temporary file of the program lies beside its target and is named
// ".<target name>.zok-tmp-<suffix>". One left by an interrupted write (a kill,
// a power loss) is removed by the next write of the same target, and, once it
// is older than this run of the program, by the first write into its folder
// and by the clean-up at start.

// The prefix of the temporary files of a target named `nome`: ".<nome>.zok-tmp-".
QString prefisso_temporaneo(const QString& nome);
// Whether a file name has the pattern of the program's temporary files.
bool e_file_temporaneo(const QString& nome_file);

// When this run of the program started; tests may move it (which also forgets
// the folders already cleaned).
QDateTime avvio_programma();
void imposta_avvio_programma(const QDateTime& quando);

// Removes from `cartella` (not its subfolders) the temporary files older than
// this run's start; each folder once a run, later calls answer 0 at once.
// Answers how many were removed.
int pulisci_temporanei(const QString& cartella);
// The same for several folders on a worker thread, so that a slow or missing
// drive never holds up the caller.
void pulisci_temporanei_in_sottofondo(const QStringList& cartelle);

// A temporary file beside `destinazione` for a writer that makes the file
// itself (a library writing to a path): named by the common pattern, never
// taken by a clean-up while it lives, removed when it goes.
class FileTemporaneoAccanto {
public:
    explicit FileTemporaneoAccanto(const QString& destinazione);
    ~FileTemporaneoAccanto();
    FileTemporaneoAccanto(const FileTemporaneoAccanto&) = delete;
    FileTemporaneoAccanto& operator=(const FileTemporaneoAccanto&) = delete;
    const QString& path() const { return m_path; }

private:
    QString m_path;
};

}  // namespace zok
