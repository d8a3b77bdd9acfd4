#pragma once
// Puts the HamQTH and QRZ clients behind the lookup seam of net/lookup.h, so
// that every window that looks a call up gets the real services. The service
// addresses may be changed in the settings ("hamqth_url", "qrz_url").

#include "net/lookup.h"
#include "utils/settings.h"

namespace zok {

// The address of a service: its setting when it is a non-empty text, else the
// client's own default.
QString indirizzo_servizio_lookup(const Impostazioni& impostazioni, ServizioLookup servizio);

// The factory of the real clients; each client reads the settings when made.
FabbricaClientLookup fabbrica_client_servizi();

// Installs fabbrica_client_servizi() in the seam (the program does this at start).
void installa_client_lookup();

}  // namespace zok
