#include "radio/omnirig.h"

#include "platform/com.h"

#include <QDir>
#include <QFileInfo>

namespace zok {

namespace {
const QString IMMAGINE = QStringLiteral("OmniRig.exe");
}

OmniRigControl::OmniRigControl(int rig) : m_rig(rig) {}

bool OmniRigControl::disponibile() const { return piattaforma_rig().com_disponibile(); }

bool OmniRigControl::connetti() {
    // The COM client itself exists only in the Windows build.
    m_connesso = false;
    return false;
}

std::optional<qint64> OmniRigControl::get_freq() {
    if (!m_connesso && !connetti()) return std::nullopt;
    return std::nullopt;
}

std::pair<std::optional<qint64>, std::optional<qint64>> OmniRigControl::get_freq_ab() {
    if (!m_connesso && !connetti()) return {std::nullopt, std::nullopt};
    return {std::nullopt, std::nullopt};
}

std::optional<QString> OmniRigControl::get_modo() {
    if (!m_connesso && !connetti()) return std::nullopt;
    return std::nullopt;
}

std::optional<bool> OmniRigControl::is_split() {
    if (!m_connesso) return std::nullopt;
    return std::nullopt;
}

QString OmniRigControl::nome_radio() { return {}; }
bool OmniRigControl::set_freq(qint64) { return false; }
bool OmniRigControl::set_modo(const QString&) { return false; }
bool OmniRigControl::toggle_split() { return false; }
bool OmniRigControl::swap_vfo() { return false; }

QString OmniRigControl::diagnostica() {
    if (!connetti()) return QStringLiteral("OmniRig non connesso (connetti() ha fallito).");
    return {};
}

bool OmniRigControl::_avvia_omnirig_exe() {
    PiattaformaRig& p = piattaforma_rig();
    if (p.processo_attivo(IMMAGINE)) return true;
    QString exe;
    if (!exe_path.isEmpty() && QFileInfo(exe_path).isFile()) exe = exe_path;
    if (exe.isEmpty()) {
        const QString reg = p.percorso_server_com(QStringLiteral("OmniRig.OmniRigX"));
        if (!reg.isEmpty() && QFileInfo(reg).isFile()) exe = reg;
    }
    if (exe.isEmpty()) {
        const QStringList usuali = {QStringLiteral("C:/Program Files (x86)/Afreet/OmniRig/OmniRig.exe"),
                                    QStringLiteral("C:/Program Files/Afreet/OmniRig/OmniRig.exe"),
                                    QStringLiteral("C:/Program Files (x86)/OmniRig/OmniRig.exe"),
                                    QStringLiteral("C:/Program Files/OmniRig/OmniRig.exe")};
        for (const QString& u : usuali)
            if (QFileInfo(u).isFile()) { exe = u; break; }
    }
    if (exe.isEmpty()) return false;
    if (!p.avvia_programma(exe, QFileInfo(exe).absolutePath())) return false;
    _avviato_da_noi = true;
    return true;
}

bool OmniRigControl::chiudi_omnirig(bool forza) {
    bool eseguito = false;
    if (forza || _avviato_da_noi.load()) eseguito = piattaforma_rig().termina_per_nome(IMMAGINE);
    m_connesso = false;
    _avviato_da_noi = false;
    return eseguito;
}

}  // namespace zok
