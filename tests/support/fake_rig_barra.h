#pragma once
// A rig source scripted by the test: what it reads, whether it is available,
// which calls throw, and a count of every call. The windows ask availability
// on the UI thread and read on the rig's worker: the list of calls takes both.
// The test sets the values and reads the list while the worker is idle.

#include "radio/rig_control.h"

#include <QStringList>
#include <mutex>
#include <stdexcept>

namespace zok::test {

class RigControlFinto final : public RigControl {
public:
    bool disp = true;
    HzOpt a, b;
    ModoOpt modo, modo_b;
    std::optional<bool> split;
    std::optional<QString> nome;
    bool lancia = false;  // every rig call throws
    mutable QStringList chiamate;

    bool disponibile() const override {
        std::lock_guard<std::mutex> l(m_chiamate);
        chiamate << QStringLiteral("disponibile");
        return disp;
    }
    bool connetti(bool) override { return passo("connetti"), true; }
    bool _assicura() override { return passo("_assicura"), true; }
    HzOpt get_freq() override { return passo("get_freq"), a; }
    std::pair<HzOpt, HzOpt> get_freq_ab() override { return passo("get_freq_ab"), std::make_pair(a, b); }
    ModoOpt get_modo() override { return passo("get_modo"), modo; }
    std::pair<ModoOpt, ModoOpt> get_modo_ab() override { return passo("get_modo_ab"), std::make_pair(modo, modo_b); }
    std::optional<bool> is_split() override { return passo("is_split"), split; }
    std::optional<QString> nome_radio() override { return passo("nome_radio"), nome; }
    bool set_freq(qint64) override { return passo("set_freq"), true; }
    bool set_modo(const QString&, bool) override { return passo("set_modo"), true; }
    std::optional<bool> toggle_split() override { return passo("toggle_split"), std::optional<bool>(true); }
    bool vfo_swap() override { return passo("vfo_swap"), true; }
    bool chiudi_omnirig(bool) override { return passo("chiudi_omnirig"), false; }

    int conta(const char* nome_chiamata) const {
        std::lock_guard<std::mutex> l(m_chiamate);
        return chiamate.count(QString::fromLatin1(nome_chiamata));
    }

private:
    void passo(const char* n) {
        {
            std::lock_guard<std::mutex> l(m_chiamate);
            chiamate << QString::fromLatin1(n);
        }
        if (lancia) throw std::runtime_error("rig guasto");
    }
    mutable std::mutex m_chiamate;
};

}  // namespace zok::test
