#pragma once
// LoTW upload through the signing program tqsl: the QSOs go into a temporary
// ADIF file, tqsl signs and uploads it, and its exit code and error output
// say how it went. tqsl runs with an argument list, never through a shell;
// its arguments (the certificate password among them) are never logged.

#include <QMap>
#include <QString>

#include "net/uploaders_comune.h"
#include "platform/processes.h"

namespace zok {

// tqsl's exit codes and their texts (Italian in both languages).
const QMap<int, QString>& _TQSL_EXIT_CODES_IT();
// The table's text, else "Codice di uscita sconosciuto: <code>".
QString messaggio_codice_tqsl(int codice);

struct EsitoTqsl {
    enum class Fallimento {
        Nessuno,     // tqsl ran and ended: see exit_code
        TimeOut,     // still running at the time-out, stopped
        Avvio,       // the program could not be started
        File,        // the temporary file could not be written
        Interrotto,  // tqsl ended abnormally (a crash, a signal)
        Annullato,   // the upload's job was cancelled (its window or the program closed): tqsl was ended
    };
    int exit_code = -1;
    QString msg;             // the exit code's text
    QString stderr_text;     // tqsl's whole error output
    Fallimento fallimento = Fallimento::Nessuno;
    QString descrizione;     // the failure's text when fallimento is not Nessuno
};

class LotwUploader {
public:
    static constexpr int TIMEOUT_MS = 180000;
    static inline const QString PREFISSO_FILE = QStringLiteral("adif_zok_lotw_");

    // The path is trimmed and stripped of surrounding double quotes; the
    // station location trimmed; the password kept as given. `processi`
    // defaults to the system's.
    LotwUploader(const QString& tqsl_path, const QString& station_location, const QString& password = {},
                 Processi* processi = nullptr);

    // The path as the uploader uses it.
    static QString percorso_tqsl(const QString& dato);
    // Whether that path names an existing file.
    static bool tqsl_presente(const QString& dato);

    EsitoTqsl upload(const QsoList& qsos);
    // tqsl's arguments for this input file (after the program itself).
    QStringList argomenti(const QString& file) const;

    QString tqsl_path;
    QString station_location;
    QString password;
    int timeout_ms = TIMEOUT_MS;  // tests shorten it
    QString cartella_temporanea;  // empty: the system's temporary folder
    QString ultimo_file;          // the input file of the last upload (gone by then)

private:
    Processi* m_processi;
};

// Removes the input files that a killed run left in `cartella` (empty: the
// system's temporary folder): those named as upload() names them and older
// than tqsl's time-out, so that the file of a run still under way in another
// copy of the program stays. Answers how many went.
int rimuovi_file_tqsl_rimasti(const QString& cartella = {});

}  // namespace zok
