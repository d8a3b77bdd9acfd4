#pragma once
// The data folder, the settings file impostazioni.json, the backup folder and
// the detection of cloud-synchronised folders; also the JSON file helpers that
// the settings and profiles files share (unreadable files kept), and the
// atomic writer.

#include <QList>
#include <QObject>
#include <QString>
#include <nlohmann/json.hpp>

#include "utils/scrittura_atomica.h"

namespace zok {

using Impostazioni = nlohmann::ordered_json;  // the settings object, keys in file order

// --- data folder ---

// The folder of the program's executable.
QString cartella_programma();
// Creates `cartella` with its parents, writes the probe file ".write_test" there
// and removes it: true when every step succeeded.
bool _scrivibile(const QString& cartella);
// ADIF_ZOK in the application-data folder when there is one, else .adif_zok in
// the home folder (not created here).
QString cartella_fallback();
// The data folder: `program_dir` (else the program's folder) when writable,
// else the fallback folder. Resolved afresh on every call.
QString cartella_dati(const QString& program_dir = {});

// --- JSON files kept by the program ---

// Reading of a JSON file whose top level must be an object.
struct LetturaJson {
    nlohmann::ordered_json dati = nlohmann::ordered_json::object();
    bool esiste = false;      // the file is there
    bool illeggibile = false; // it is there but could not be read or is not a JSON object
};
// A missing file, or one holding only blanks, reads as an empty object.
LetturaJson leggi_json_oggetto(const QString& path);

// Outcome of a write of a JSON file.
struct EsitoScrittura {
    bool ok = false;
    QString errore;            // why the write failed, in words
    QString copia_illeggibile; // where an unreadable file found in place was kept, if any
};

// The text of a JSON file as the program writes it: indented by two, non-ASCII as is.
QByteArray json_in_testo(const nlohmann::ordered_json& dati);

// Writes `dati` atomically over `path` (the folder is created when missing).
// An unreadable file found in place is first kept beside itself as
// "<name>.corrupt-<UTC timestamp>" and the operator is told once, over `parent`.
EsitoScrittura scrivi_json(const QString& path, const nlohmann::ordered_json& dati, QObject* parent = nullptr);

// Keeps an unreadable file beside itself ("<path>.corrupt-<timestamp>") and
// answers the copy's path, empty when it could not be kept.
QString conserva_file_illeggibile(const QString& path);
// Writes `dati` atomically over `path`; when `illeggibile` (the file in place
// holds what this version cannot read back), that file is first kept beside
// itself and the operator told once, over `parent`; when it cannot be kept,
// nothing is written.
EsitoScrittura scrivi_conservando(const QString& path, const QByteArray& dati, bool illeggibile, QObject* parent);

// scrivi_file_atomico(path, bytes, &errore), the one writer of every file,
// is declared in utils/scrittura_atomica.h, included above.

// --- settings file ---

QString percorso_impostazioni();
// The settings object; empty when the file is missing, unreadable or not an object.
Impostazioni carica_impostazioni();
// Writes the whole object; false on any failure.
bool salva_impostazioni(const Impostazioni& impostazioni, QObject* parent = nullptr);

// --- backup folder ---

// backup_dir of the settings (trimmed), else Backup in the data folder; created
// when missing, and answered whether or not it could be created.
QString cartella_backup();
// Stores `path` as the backup folder, keeping every other key of the settings,
// and creates the folder. False (with the system's error text) when the
// settings file could not be written: the choice is then not in effect.
bool imposta_backup_dir(const QString& path, QString* errore = nullptr, QObject* parent = nullptr);

// --- cloud folders ---

struct CartellaCloud {
    QString etichetta;  // "Dropbox", "Google Drive" or "OneDrive"
    QString path;
    bool operator==(const CartellaCloud&) const = default;
};
// The cloud-synchronised folders present on this computer, at most one per label.
QList<CartellaCloud> rileva_cloud();
// The folder the backup goes to inside a cloud folder.
QString destinazione_cloud(const CartellaCloud& c);

}  // namespace zok
