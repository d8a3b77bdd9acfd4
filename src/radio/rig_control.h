#pragma once
// The one interface of both rig sources (OmniRig, SDR Console). Its calls
// block while the rig answers, so the program makes them only on the
// source's own worker thread (radio/servizio_rig.h); windows read the
// results that worker publishes. Nothing is ever raised to the caller: a
// value that cannot be read is no value, an action that fails gives false
// (or no value where the result is a state). disponibile() and the
// settings of the OmniRig source may be asked from any thread.
//
// Frequencies are whole Hz in 64 bits; treat 0 like no value (the SDR Console
// source can give it). Mode names are "USB", "LSB", "USB-D", "CW", "RTTY",
// "AM" and "FM". Test disponibile() before every use and take a missing
// reading as a silent rig.
//
// Operations only the OmniRig source offers (qsy, stato, the diagnostics, the
// raw split value, its start and its settings) are reached through
// come_omnirig(), which gives no object for any other source: a caller then
// takes the request as failed ("Errore: ..." lines, an empty diagnosis, no
// started-here flag).

#include <QString>
#include <optional>
#include <utility>

namespace zok {

class OmniRigControl;

using HzOpt = std::optional<qint64>;
using ModoOpt = std::optional<QString>;

class RigControl {
public:
    virtual ~RigControl() = default;

    // Whether the source's platform facility is present (COM automation on
    // Windows; serial-port support). Says nothing about a rig answering and
    // never changes while the program runs.
    virtual bool disponibile() const = 0;
    // True when connected. `avvia_se_serve`: the OmniRig source may start
    // OmniRig.exe when allowed by its automatic-start setting.
    virtual bool connetti(bool avvia_se_serve = true) = 0;
    // True when connected, connecting first when not.
    virtual bool _assicura() = 0;

    virtual HzOpt get_freq() = 0;
    virtual std::pair<HzOpt, HzOpt> get_freq_ab() = 0;  // (VFO A, VFO B)
    virtual ModoOpt get_modo() = 0;
    virtual std::pair<ModoOpt, ModoOpt> get_modo_ab() = 0;
    // True, false, or no value when it cannot be decided.
    virtual std::optional<bool> is_split() = 0;
    virtual std::optional<QString> nome_radio() = 0;

    // True when the command was given.
    virtual bool set_freq(qint64 hz) = 0;
    // `modo` is a log mode name ("SSB", "FT8", ...); digital modes go to the
    // upper sideband data mode unless `dig_come_usbd` is false.
    virtual bool set_modo(const QString& modo, bool dig_come_usbd = true) = 0;
    // The new split state, or no value when nothing could be done.
    virtual std::optional<bool> toggle_split() = 0;
    virtual bool vfo_swap() = 0;
    // Ends the source's outside connection: OmniRig ends its program only
    // when `forza` is given or this object started it (true when the end
    // command ran); SDR Console closes its port and gives false.
    virtual bool chiudi_omnirig(bool forza = false) = 0;

    // The OmniRig source itself, or nullptr for a source without its operations.
    virtual OmniRigControl* come_omnirig() { return nullptr; }

    // The worker thread that owns the source starts and ends: whatever the
    // source made on that thread (COM objects, the open port) is released in
    // fine_lavoro(), on the same thread, and made again at the next use.
    virtual void inizio_lavoro() {}
    virtual void fine_lavoro() {}
    // Any thread: the exchange under way gives up at its next short wait and
    // the source answers no value from then on. Used when the program closes.
    virtual void interrompi() {}
};

}  // namespace zok
