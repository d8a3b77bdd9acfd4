#pragma once
// Profiles moved between computers: the export package, the recognition of a
// file to import and its merge into the profiles file; also the default mark,
// the window title and the Logger/Editor badge of a profile.

#include "utils/log_profili.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace zok {

// --- export package ---

// The package: marker, kind, program version, `quando` (local time, as
// YYYY-MM-DD HH:MM), whether credentials are included, and every profile in
// file order; without credentials each record lacks its credential keys.
nlohmann::ordered_json pacchetto_profili(const Profili& profili, bool con_credenziali, const QDateTime& quando);
// A record without its credential keys.
ProfileRecord senza_credenziali(const ProfileRecord& profilo);
// "adif_zok_profili_YYYYMMDD.json" for the day of `quando`.
QString nome_file_esportazione(const QDateTime& quando);
// Writes the package over `path`. A package with credentials is made readable
// by its owner only. False with the reason in `errore`.
bool scrivi_pacchetto(const QString& path, const nlohmann::ordered_json& pacchetto, QString* errore = nullptr);

// --- import ---

// The bounds of a file offered for import. A profile's values are flat (texts,
// numbers and a few short lists and maps), so a real package never nears them;
// past them a file could exhaust the stack or grow the profiles file without
// end, and it is refused whole.
inline constexpr qint64 MAX_BYTE_IMPORT_PROFILI = 4 * 1024 * 1024;
inline constexpr int MAX_PROFONDITA_IMPORT_PROFILI = 32;

// How deep the arrays and objects of a JSON text nest (strings skipped), read
// without parsing it; stops counting past `limite`.
int profondita_json(const QByteArray& testo, int limite);

struct LetturaImportProfili {
    std::optional<nlohmann::ordered_json> dati;
    QString errore;  // why the file was refused, with no text of the file in it
};
// Reads a file offered for import: refused when larger than
// MAX_BYTE_IMPORT_PROFILI, when it nests deeper than
// MAX_PROFONDITA_IMPORT_PROFILI, or when it is not valid JSON.
LetturaImportProfili leggi_file_import_profili(const QString& path);

enum class FormaImport { Pacchetto, FileProfili, NonRiconosciuta };
struct ContenutoImport {
    FormaImport forma = FormaImport::NonRiconosciuta;
    Profili profili = Profili::object();  // credentials in plain form
};
// An object whose `profili` is an object is a package (its entries that are
// not objects are left out); else a non-empty object whose values are all
// objects is a profiles file; anything else is not recognised.
ContenutoImport riconosci_import(const nlohmann::ordered_json& dati);
// The imported names already present in `esistenti`, in the imported order.
QStringList nomi_in_conflitto(const Profili& esistenti, const Profili& importati);
// The clash question: count, the first five names ("…" after them when there
// are more), and the three answers.
QString testo_conflitto_import(const QStringList& conflitti);
// Stores the imported profiles in their order (skipping clashing ones when
// `salta_doppioni`); a record without `nome` takes its name; a replaced
// profile keeps its place, a new one goes last. Answers how many were stored.
int unisci_import(Profili& esistenti, const Profili& importati, bool salta_doppioni);

// --- default mark ---

// `default` true for `nome`, false for every other profile.
void segna_default(Profili& profili, const QString& nome);

// --- title and badge ---

struct TitoloModalita {
    bool logger = false;
    QString titolo;       // APP_TITOLO  ·  name  —  LOGGER/EDITOR
    QString badge;        // "● LOGGER" / "● EDITOR"
    QString colore;       // badge text colour
    QString sfondo;       // badge background
};
// For a record (no value: reading failed, so Editor). The name shown is the
// active profile's, else the record's callsign, else "QD4TLV".
TitoloModalita titolo_modalita(const std::optional<ProfileRecord>& profilo, const QString& profilo_attivo);

}  // namespace zok
