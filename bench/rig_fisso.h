#pragma once
// A rig that answers at once with fixed values: VFO A and B, one mode for both.
#include "radio/rig_control.h"

#include <QString>

namespace zok::bench {

class RigFisso : public RigControl {
public:
    explicit RigFisso(QString m = QStringLiteral("USB")) : modo(std::move(m)) {}
    bool disponibile() const override { return true; }
    bool connetti(bool) override { return true; }
    bool _assicura() override { return true; }
    HzOpt get_freq() override { return a; }
    std::pair<HzOpt, HzOpt> get_freq_ab() override { return {a, b}; }
    ModoOpt get_modo() override { return modo; }
    std::pair<ModoOpt, ModoOpt> get_modo_ab() override { return {get_modo(), get_modo()}; }
    std::optional<bool> is_split() override { return false; }
    std::optional<QString> nome_radio() override { return QStringLiteral("bench"); }
    bool set_freq(qint64) override { return true; }
    bool set_modo(const QString&, bool) override { return true; }
    std::optional<bool> toggle_split() override { return false; }
    bool vfo_swap() override { return true; }
    bool chiudi_omnirig(bool) override { return false; }
    qint64 a = 14'074'000, b = 14'074'000;
    QString modo;
};

}  // namespace zok::bench
