#pragma once
// The OmniRig rig source (COM automation on Windows). Off Windows COM is not
// available, so every operation answers false or no value.

#include "radio/rig_control.h"

#include <atomic>

namespace zok {

class OmniRigControl final : public RigControl {
public:
    explicit OmniRigControl(int rig = 1);

    QString exe_path;   // where the OmniRig program is (empty: look it up)
    QString rigs_path;  // OmniRig's folder of rig files
    bool avvio_auto = true;
    std::atomic<bool> _avviato_da_noi{false};

    bool disponibile() const override;
    bool connetti() override;
    std::optional<qint64> get_freq() override;
    std::pair<std::optional<qint64>, std::optional<qint64>> get_freq_ab() override;
    std::optional<QString> get_modo() override;
    std::optional<bool> is_split() override;
    QString nome_radio() override;
    bool set_freq(qint64 hz) override;
    bool set_modo(const QString& modo) override;
    bool toggle_split() override;
    bool swap_vfo() override;
    bool chiudi_omnirig(bool forza = false) override;
    bool avviato_da_noi() const override { return _avviato_da_noi.load(); }

    QString diagnostica();
    bool _avvia_omnirig_exe();

private:
    int m_rig;
    bool m_connesso = false;
};

}  // namespace zok
