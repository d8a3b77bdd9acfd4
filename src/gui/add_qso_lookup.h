#pragma once
// The callsign lookups as the Add QSO window sees them, until the shared
// lookup module is in place: a client made with the operator's login answers
// lookup(call) with a record or an error text ("NOT_FOUND": no record).

#include <QMap>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace zok::aq_lookup {

using LookupRecord = QMap<QString, QString>;
inline const QString LOOKUP_NOT_FOUND = QStringLiteral("NOT_FOUND");
enum class ServizioLookup { HamQTH, QRZ };
using EsitoLookup = std::pair<LookupRecord, std::optional<QString>>;

class ClientLookup {
public:
    virtual ~ClientLookup() = default;
    virtual EsitoLookup lookup(const QString& call) = 0;
};
using FabbricaClientLookup =
    std::function<std::unique_ptr<ClientLookup>(ServizioLookup, const QString& utente, const QString& password)>;

inline FabbricaClientLookup& fabbrica() {
    static FabbricaClientLookup f;
    return f;
}
inline void imposta_fabbrica_lookup(FabbricaClientLookup f) { fabbrica() = std::move(f); }
inline std::unique_ptr<ClientLookup> crea_client_lookup(ServizioLookup s, const QString& u, const QString& p) {
    return fabbrica() ? fabbrica()(s, u, p) : nullptr;
}
inline QString nome_client_lookup(ServizioLookup s) {
    return s == ServizioLookup::QRZ ? QStringLiteral("QRZClient") : QStringLiteral("HamQTHClient");
}

}  // namespace zok::aq_lookup
