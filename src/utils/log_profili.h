#pragma once
// The profile store: the profiles file adif_zok_profili.json in the data folder.
// (Minimal form: reading, writing and the Logger test; the full store with
// protected credentials replaces it.)

#include <QString>
#include <nlohmann/json.hpp>

namespace zok {

using ProfileRecord = nlohmann::ordered_json;  // one profile: key -> value
using Profili = nlohmann::ordered_json;        // profile name -> ProfileRecord, file order

QString percorso_profili();
void migra_profili(const QString& path);
// All profiles in file order; empty when the file is missing or unreadable.
Profili carica_profili(const QString& path);
// Writes the whole store; false when the write failed.
bool salva_profili(const QString& path, const Profili& profili);
// Whether a profile is a Logger bound to its official log.
bool e_logger(const ProfileRecord& dati);

// Text, boolean and default-aware reads of a profile key.
QString testo_profilo(const ProfileRecord& p, const char* chiave, const QString& predefinito = {});
bool bool_profilo(const ProfileRecord& p, const char* chiave, bool predefinito);

}  // namespace zok
