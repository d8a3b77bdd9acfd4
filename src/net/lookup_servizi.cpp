#include "net/lookup_servizi.h"

#include "net/hamqth.h"
#include "net/qrz.h"

namespace zok {

QString indirizzo_servizio_lookup(const Impostazioni& impostazioni, ServizioLookup servizio) {
    const bool hq = servizio == ServizioLookup::HamQTH;
    const char* chiave = hq ? "hamqth_url" : "qrz_url";
    if (impostazioni.is_object()) {
        const auto it = impostazioni.find(chiave);
        if (it != impostazioni.end() && it->is_string()) {
            const QString s = QString::fromStdString(it->get<std::string>()).trimmed();
            if (!s.isEmpty()) return s;
        }
    }
    return hq ? HamQTHClient::BASE : QRZClient::BASE;
}

FabbricaClientLookup fabbrica_client_servizi() {
    return [](ServizioLookup servizio, const QString& utente, const QString& password) -> std::unique_ptr<ClientLookup> {
        const QString base = indirizzo_servizio_lookup(carica_impostazioni(), servizio);
        if (servizio == ServizioLookup::HamQTH) return std::make_unique<HamQTHClient>(utente, password, base);
        return std::make_unique<QRZClient>(utente, password, base);
    };
}

void installa_client_lookup() { imposta_fabbrica_lookup(fabbrica_client_servizi()); }

}  // namespace zok
