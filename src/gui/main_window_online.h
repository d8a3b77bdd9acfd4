#pragma once
// The online services seen from the main window: the login each service
// launcher reads from the active profile, the callsign lookups of the QSO
// table, and the ticks of Full sync.

#include "utils/log_profili.h"
#include "utils/qso_record.h"

#include <QString>
#include <optional>

namespace zok {

class BrannocApp;

// The active profile as read afresh from the profiles file; an empty object
// when no profile is active or it is not in the file.
ProfileRecord profilo_online(BrannocApp& app);
// The profile's `callsign`, else the sidebar's own-call entry, trimmed.
QString call_operatore(BrannocApp& app, const ProfileRecord& profilo);

struct LoginLotw {
    QString username, password;
    QString callsign;  // the default call of the window
    QString profilo;   // the active profile's name, empty without one
    bool completo() const { return !username.isEmpty() && !password.isEmpty(); }
};
struct LoginEqsl {
    QString username, password, nickname;
    bool completo() const { return !username.isEmpty() && !password.isEmpty(); }
};
LoginLotw login_lotw(BrannocApp& app);
LoginEqsl login_eqsl(BrannocApp& app);

// The row context menu's lookups: `qso` is the index of the QSO in the
// active list, when the lookup is for a QSO. The request runs on a worker,
// the busy pointer shown; its answer comes back to the main window. A
// request made while one runs does nothing.
void cerca_hamqth(BrannocApp& app, const QString& call, std::optional<int> qso);
void cerca_qrz(BrannocApp& app, const QString& call, std::optional<int> qso);
bool lookup_in_corso(BrannocApp& app);

// The six Full sync actions, in their order.
struct AzioneSync {
    const char* chiave;
    const char* etichetta;  // text key
    void (BrannocApp::*lancia)();
    bool upload;
};
extern const AzioneSync AZIONI_SYNC[6];
// The ticks stored under `sync_flags` (a missing key reads as ticked, a value
// that is not a map as an empty map).
QList<bool> leggi_sync_flags(const ProfileRecord& profilo);
// Stores the ticks in the active profile, through the profile store's
// reporting write. Nothing is written without an active profile in the file.
bool _salva_sync_flags(BrannocApp& app, const nlohmann::ordered_json& flags);

}  // namespace zok
