#pragma once
// The profile store: the profiles file adif_zok_profili.json in the data folder,
// profiles in file order, credentials protected at rest and handed out plain.

#include "utils/settings.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include "utils/profili_tipi.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <utility>

namespace zok {


// --- where the file lives ---

// adif_zok_profili.json in the data folder (`program_dir` as in cartella_dati).
QString percorso_profili(const QString& program_dir = {});
// The old place of the file: .adif_zok_profili.json in the home folder.
QString percorso_profili_vecchio();
// Copies the old file to `nuovo_path` (keeping its modification time) when the
// new one is missing and the old one exists. False otherwise or on any error;
// the old file is never touched.
bool migra_profili(const QString& nuovo_path, const QString& vecchio_path = {});

// --- reading and writing ---

struct LetturaProfili {
    Profili profili = Profili::object();
    bool illeggibile = false;  // the file is there but could not be read or is not a JSON object
};
// The whole file, read afresh, credentials in plain form. A missing, empty or
// unreadable file gives no profiles.
LetturaProfili leggi_profili(const QString& path);
Profili carica_profili(const QString& path);

// Rewrites the whole file from `profili` (plain credentials): credentials are
// stored protected, a stored value this user cannot open is kept when the map
// holds it empty, and an unreadable file found in place is first kept beside
// itself (the operator is told once, over `parent`). Atomic: a failed write
// leaves the old file whole and answers the reason.
EsitoScrittura scrivi_profili(const QString& path, const Profili& profili, QObject* parent = nullptr);
// The same, answering only whether it succeeded.
bool salva_profili(const QString& path, const Profili& profili, QString* errore = nullptr, QObject* parent = nullptr);
// The main window's save: a failure is shown as "Errore" / "Impossibile salvare
// profili:" and the reason.
bool salva_profili_o_segnala(QObject* parent, const QString& path, const Profili& profili);
// Re-reads the file, lets `modifica` change the profile `nome`, and rewrites the
// file. No value (and nothing written) when that profile is not in the file.
std::optional<EsitoScrittura> aggiorna_profilo(const QString& path, const QString& nome,
                                               const std::function<void(ProfileRecord&)>& modifica,
                                               QObject* parent = nullptr);

// --- credentials ---

// A credential key: its lower-case name contains "password", "api_key" or
// "apikey", or ends in "_key".
bool _profilo_e_sensibile(std::string_view chiave);
bool _profilo_e_sensibile(const QString& chiave);
inline bool _profilo_e_sensibile(const char* chiave) { return _profilo_e_sensibile(std::string_view(chiave)); }
// The read step, also for records imported from a file: protected values to
// plain text, values this user cannot open to empty text.
void sproteggi_profilo(ProfileRecord& profilo);
void sproteggi_profili(Profili& profili);

// --- profile values ---

// Whether a profile (or no profile: a null value) is a Logger bound to its official log.
bool e_logger(const ProfileRecord& dati);
// Text, boolean and default-aware reads of a profile key.
QString testo_profilo(const ProfileRecord& p, const char* chiave, const QString& predefinito = {});
bool bool_profilo(const ProfileRecord& p, const char* chiave, bool predefinito);
// Adds log_path and last_qsl as empty texts when missing.
ProfileRecord& assicura_campi(ProfileRecord& profilo);

// --- cloning ---

// A copy of a profiles map; given a list of records, a map keyed by each
// record's trimmed `nome` (nameless records left out, a later one winning).
Profili _profili_dict(const nlohmann::ordered_json& profili);
// "{base} (copia)", else the first free "{base} (copia {i})" from 2 on.
QString _nome_univoco(const QString& base, const QSet<QString>& esistenti);
// The profiles with a copy of `nome_sorgente` added last under a free name
// (`nuovo_nome` when given and free), its official log and last_qsl emptied.
// Throws std::out_of_range when `nome_sorgente` is not in the map.
std::pair<Profili, QString> clona_profilo(const nlohmann::ordered_json& profili, const QString& nome_sorgente,
                                          const std::optional<QString>& nuovo_nome = std::nullopt);

}  // namespace zok
