#pragma once
// The one interface of both rig sources (OmniRig and SDR Console). Failures
// give no value or false; nothing is ever raised to the caller.

#include <QString>
#include <optional>
#include <utility>

namespace zok {

class RigControl {
public:
    virtual ~RigControl() = default;
    // Whether the source can be used at all, without talking to the rig.
    virtual bool disponibile() const = 0;
    virtual bool connetti() = 0;
    virtual std::optional<qint64> get_freq() = 0;  // whole Hz
    virtual std::pair<std::optional<qint64>, std::optional<qint64>> get_freq_ab() = 0;
    // "USB", "LSB", "USB-D", "CW", "RTTY", "AM", "FM"
    virtual std::optional<QString> get_modo() = 0;
    virtual std::pair<std::optional<QString>, std::optional<QString>> get_modo_ab() {
        return {get_modo(), std::nullopt};
    }
    virtual std::optional<bool> is_split() = 0;
    virtual QString nome_radio() = 0;
    virtual bool set_freq(qint64 hz) = 0;
    virtual bool set_modo(const QString& modo) = 0;
    virtual bool toggle_split() = 0;
    virtual bool swap_vfo() = 0;
    // Closes the source; for OmniRig ends the program when this object started it
    // (or when `forza`). True when the end command ran.
    virtual bool chiudi_omnirig(bool forza = false) = 0;
    // Whether this object started the rig program itself (OmniRig only).
    virtual bool avviato_da_noi() const { return false; }
};

}  // namespace zok
