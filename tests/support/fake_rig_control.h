#pragma once
// A scripted rig for the windows that read the rig through RigControl: VFO A
// and B, mode, split answer, availability, and, for the guards, calls that
// throw. Every value can be changed between polls.

#include "radio/rig_control.h"

#include <stdexcept>

namespace zok::test {

class RigFinto : public RigControl {
public:
    bool disp = true;
    HzOpt a, b;
    ModoOpt modo;
    std::optional<bool> split;
    bool split_lancia = false;  // is_split throws
    bool tutto_lancia = false;  // every reading throws
    int letture = 0;

    bool disponibile() const override { return disp; }
    bool connetti(bool) override { return disp; }
    bool _assicura() override { return disp; }
    HzOpt get_freq() override {
        guardia();
        return a;
    }
    std::pair<HzOpt, HzOpt> get_freq_ab() override {
        guardia();
        return {a, b};
    }
    ModoOpt get_modo() override {
        guardia();
        return modo;
    }
    std::pair<ModoOpt, ModoOpt> get_modo_ab() override { return {modo, modo}; }
    std::optional<bool> is_split() override {
        guardia();
        if (split_lancia) throw std::runtime_error("split");
        return split;
    }
    std::optional<QString> nome_radio() override { return QStringLiteral("Finta"); }
    bool set_freq(qint64 hz) override {
        a = hz;
        return true;
    }
    bool set_modo(const QString&, bool) override { return true; }
    std::optional<bool> toggle_split() override { return std::nullopt; }
    bool vfo_swap() override { return false; }
    bool chiudi_omnirig(bool) override { return false; }

private:
    void guardia() {
        ++letture;
        if (tutto_lancia) throw std::runtime_error("rig");
    }
};

}  // namespace zok::test
