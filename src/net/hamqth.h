#pragma once
// The HamQTH XML callsign lookup: a session login, one lookup, and the answer
// as a LookupRecord. The session is kept for the life of the client and
// renewed once when the service says it has expired.

#include <QByteArray>
#include <QString>

#include "net/lookup_sessione.h"

namespace zok {

class HamQTHClient final : public ClientLookupSessione {
public:
    static inline const QString BASE = QStringLiteral("https://www.hamqth.com/xml.php");
    static inline const QString PRG = QStringLiteral("ADIF_ZOK_2.3");
    static inline const QByteArray USER_AGENT = QByteArrayLiteral("ADIF-ZOK/2.3");
    static constexpr int TIMEOUT_MS = 10000;

    // No network traffic here. `base` replaces BASE (a setting, or a test's
    // server); `http` defaults to the program's client.
    HamQTHClient(const QString& username, const QString& password, const QString& base = {},
                 ClientHttp* http = nullptr);

    EsitoLookup lookup(const QString& callsign) override;

private:
    EsitoLookup cerca(const QString& call, bool rinnova);
};

// The record of a HamQTH lookup answer for `call` (upper-cased and trimmed).
LookupRecord record_hamqth(const QString& corpo, const QString& call);

}  // namespace zok
