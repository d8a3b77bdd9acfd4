#pragma once
// The legacy settings file .brannoc_profilo.json in the home folder: one
// profile's call and notes, the language, the appearance, the report settings
// and the window state, kept across runs.

#include <QString>
#include <nlohmann/json.hpp>
#include <utility>

namespace zok {

// The values of the file other than the report settings.
struct ValoriLegacy {
    QString callsign;      // own call, trimmed, case as typed
    QString lingua;        // "IT" or "EN"
    QString note_op;       // station details, trimmed
    QString tema;          // "Light", "Dark" or "System"
    QString window_state;  // "normal", "zoomed", "iconic"
};

// The file's object, keys in the file's order; `chiavi_report` are the report
// settings' own keys (reports/report_settings: chiavi_report_legacy), which
// stand after "tema".
nlohmann::ordered_json oggetto_legacy(const ValoriLegacy& v, const nlohmann::ordered_json& chiavi_report);

// Where a load puts what it reads, step by step.
class DestinazioneLegacy {
public:
    virtual ~DestinazioneLegacy() = default;
    // Only when no profiles file exists; each text only when not empty.
    virtual void callsign(const QString& call) = 0;
    virtual void note_op(const QString& note) = 0;
    virtual void tema(const QString& tema) = 0;
    // The report settings read their own keys from the file's object
    // (reports/report_settings: leggi_chiavi_report); false for a value of
    // the wrong kind, which ends the load.
    virtual bool report(const nlohmann::ordered_json& file) = 0;
    virtual void lingua(const QString& lingua) = 0;
};

// How the window state read ends the load.
enum class StatoFinestraLegacy {
    NonLetto,     // no file, or the load stopped before it
    Massimizza,   // "zoomed", or the key is missing
    Normale,      // "normal": the window stays as the constructor sized it
    Altro,        // any other state: not maximised by this file
};

struct EsitoLegacy {
    bool letto = false;       // the file existed and was parsed
    bool completo = false;    // every step ran
    StatoFinestraLegacy finestra = StatoFinestraLegacy::NonLetto;
};

// Loads the file in the order call and notes, appearance, report settings,
// language, window state. A value of the wrong kind ends the load at its step,
// keeping what was applied before; nothing is reported.
EsitoLegacy carica_legacy(const QString& path, bool esiste_file_profili, DestinazioneLegacy& d);

// The call and notes of the file (empty texts on any failure).
std::pair<QString, QString> leggi_identita_legacy(const QString& path);

}  // namespace zok
