#pragma once
// The QRZ XML callsign lookup: a key login, one lookup, and the answer as a
// LookupRecord. The key is kept for the life of the client and renewed once
// when the service reports it expired or invalid.

#include <QByteArray>
#include <QString>

#include "net/lookup_sessione.h"

namespace zok {

class QRZClient final : public ClientLookupSessione {
public:
    static inline const QString BASE = QStringLiteral("https://xmldata.qrz.com/xml/current/");
    static inline const QString PRG = QStringLiteral("ADIF_ZOK_2.5");
    static inline const QByteArray USER_AGENT = QByteArrayLiteral("ADIF-ZOK/2.5");
    static constexpr int TIMEOUT_MS = 12000;

    // No network traffic here. `base` replaces BASE (a setting, or a test's
    // server); `http` defaults to the program's client.
    QRZClient(const QString& username, const QString& password, const QString& base = {},
              ClientHttp* http = nullptr);

    EsitoLookup lookup(const QString& callsign) override;

private:
    EsitoLookup cerca(const QString& call, bool rinnova);
};

// The record of a QRZ lookup answer for `call` (upper-cased and trimmed).
LookupRecord record_qrz(const QString& corpo, const QString& call);

}  // namespace zok
