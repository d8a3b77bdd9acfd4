#pragma once
// The Add QSO window's rig card apart from its widgets: what one poll shows
// and whether the form follows the rig, and what reading the rig into the
// form gives. The window asks the rig's worker for the reading
// (radio/servizio_rig.h); poll_radio and leggi_radio make the same calls in
// place, for the worker and for callers that may block.

#include "radio/lettura_rig.h"
#include "radio/rig_control.h"

#include <QString>
#include <optional>
#include <utility>

namespace zok {

// Hz as MHz text: six decimals, trailing zeros and point dropped.
QString testo_mhz(qint64 hz);
// The form's mode for a rig mode name at `hz`, when it is one of MODI.
std::optional<QString> modo_da_radio(const QString& modo_radio, qint64 hz);

using CoppiaRig = std::optional<std::pair<QString, QString>>;  // (band, mode), upper case
// One poll of the card: what it shows, and whether the form follows the rig.
struct EsitoPoll {
    QString cat;
    std::optional<QString> freq, banda, modo;  // card values to show (none: unchanged)
    std::optional<QString> split;              // "SPLIT" / "SIMPLEX"
    bool riempi = false;                       // Live mode: fill the form from the rig now
};
// The poll without an available rig.
EsitoPoll esito_poll_offline();
// The poll of an available rig from its reading. `ultima` is the last rig
// pair seen; it is updated here.
EsitoPoll esito_poll(const LetturaRig& l, CoppiaRig& ultima, bool live);
// Both in one, reading the rig in place.
EsitoPoll poll_radio(RigControl* rig, CoppiaRig& ultima, bool live);

// Reading the rig into the form.
struct LetturaRadio {
    enum class Esito { NonDisponibile, NessunaFrequenza, Ok };
    Esito esito = Esito::NonDisponibile;
    QString diagnostica;              // NessunaFrequenza: the source's diagnostic text
    QString mhz;                      // Ok: the frequency entry takes it
    QString banda;                    // its band, empty when outside every band
    std::optional<QString> modo;      // the mode menu takes it
    QString cat;                      // the card's status line
};
// Blocks while the rig answers (availability, frequency, mode, and the
// OmniRig source's diagnosis when no frequency comes).
LetturaRadio leggi_radio(RigControl* rig);

}  // namespace zok
