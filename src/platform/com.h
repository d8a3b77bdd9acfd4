#pragma once
// COM automation, the registry and the system's process tools, as far as the
// OmniRig source needs them. Off Windows they report "not available".

#include <QString>
#include <QStringList>

namespace zok {

class PiattaformaRig {
public:
    virtual ~PiattaformaRig() = default;
    virtual bool com_disponibile() const = 0;
    // Path registered for a COM server (empty when unknown).
    virtual QString percorso_server_com(const QString& prog_id) const = 0;
    virtual bool processo_attivo(const QString& nome_immagine) const = 0;
    // Starts a program in `cartella` without a console window.
    virtual bool avvia_programma(const QString& exe, const QString& cartella) = 0;
    virtual bool termina_per_nome(const QString& nome_immagine) = 0;
};

PiattaformaRig& piattaforma_rig();
void imposta_piattaforma_rig(PiattaformaRig* p);  // tests; nullptr restores the default

}  // namespace zok
