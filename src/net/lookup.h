#pragma once
// The callsign lookups of HamQTH and QRZ as the windows see them: a client
// made with the operator's login answers lookup(call) with a record or an
// error text, where "NOT_FOUND" means that the service has no record of the
// call. The service clients install their factory here; until one is
// installed there is no client and the caller says so.

#include <QMap>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace zok {

// One service's answer: a map of texts whose keys differ by service.
using LookupRecord = QMap<QString, QString>;
inline const QString LOOKUP_NOT_FOUND = QStringLiteral("NOT_FOUND");

enum class ServizioLookup { HamQTH, QRZ };

// (record, error): on success the error is no value.
using EsitoLookup = std::pair<LookupRecord, std::optional<QString>>;

class ClientLookup {
public:
    virtual ~ClientLookup() = default;
    // Blocks the calling thread until the service answers or times out.
    virtual EsitoLookup lookup(const QString& call) = 0;
};

using FabbricaClientLookup =
    std::function<std::unique_ptr<ClientLookup>(ServizioLookup, const QString& utente, const QString& password)>;
void imposta_fabbrica_lookup(FabbricaClientLookup f);  // an empty one removes it
// A client for the service with this login; null while none is installed.
std::unique_ptr<ClientLookup> crea_client_lookup(ServizioLookup servizio, const QString& utente,
                                                 const QString& password);
// The class name of a service's client, as messages name it.
QString nome_client_lookup(ServizioLookup servizio);

}  // namespace zok
