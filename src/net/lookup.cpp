#include "net/lookup.h"

#include <QMutex>

namespace zok {

namespace {
QMutex g_mutex;
FabbricaClientLookup g_fabbrica;
}  // namespace

void imposta_fabbrica_lookup(FabbricaClientLookup f) {
    QMutexLocker l(&g_mutex);
    g_fabbrica = std::move(f);
}

std::unique_ptr<ClientLookup> crea_client_lookup(ServizioLookup servizio, const QString& utente,
                                                 const QString& password) {
    FabbricaClientLookup f;
    {
        QMutexLocker l(&g_mutex);
        f = g_fabbrica;
    }
    return f ? f(servizio, utente, password) : nullptr;
}

QString nome_client_lookup(ServizioLookup servizio) {
    return servizio == ServizioLookup::HamQTH ? QStringLiteral("HamQTHClient") : QStringLiteral("QRZClient");
}

}  // namespace zok
