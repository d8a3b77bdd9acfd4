#include "platform/com.h"

#include <atomic>

namespace zok {

namespace {

// The Windows COM client, registry and process tools are not built yet: both
// platforms report "not available".
class PiattaformaNonDisponibile final : public PiattaformaRig {
public:
    bool com_disponibile() const override { return false; }
    QString percorso_server_com(const QString&) const override { return {}; }
    bool processo_attivo(const QString&) const override { return false; }
    bool avvia_programma(const QString&, const QString&) override { return false; }
    bool termina_per_nome(const QString&) override { return false; }
};
PiattaformaNonDisponibile g_predefinita;

std::atomic<PiattaformaRig*> g_attuale{nullptr};

}  // namespace

PiattaformaRig& piattaforma_rig() {
    PiattaformaRig* p = g_attuale.load();
    return p ? *p : g_predefinita;
}

void imposta_piattaforma_rig(PiattaformaRig* p) { g_attuale.store(p); }

}  // namespace zok
