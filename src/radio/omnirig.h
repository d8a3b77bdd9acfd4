#pragma once
// The OmniRig source: drives OmniRig, the Windows rig-control server, through
// COM automation ("OmniRig.OmniRigX", its Rig1 or Rig2 object). It reaches
// COM, the registry, the process tools, the files and the sleeper through the
// platform layers in PiattaformaRig, so tests can drive it on fakes; off
// Windows every operation answers false or no value without touching anything.
// Its COM objects are made, used and released on the one worker thread that
// owns the source (COM is initialised there); the settings and the
// started-here flag may be read and set from any thread.

#include "platform/com.h"
#include "radio/rig_control.h"

#include <QList>
#include <QMutex>
#include <QPair>
#include <array>
#include <atomic>
#include <functional>

namespace zok {

class Registro;
class Processi;
class FileSistema;
class Dormiente;

// The platform layers the OmniRig source uses (not owned).
struct PiattaformaRig {
    bool windows = false;
    ClientCom* com = nullptr;
    Registro* registro = nullptr;
    Processi* processi = nullptr;
    FileSistema* file = nullptr;
    Dormiente* dormiente = nullptr;
    std::function<QString(const QString&)> ambiente;  // environment variable by name
};

PiattaformaRig piattaforma_rig_di_sistema();
// The layers a new OmniRigControl takes by default.
PiattaformaRig piattaforma_rig();
void imposta_piattaforma_rig(const PiattaformaRig* p);  // tests; nullptr restores the system's

// Mode bits of OmniRig's Mode property.
namespace pm {
inline constexpr qint64 pmCW_U = 0x00800000;
inline constexpr qint64 pmCW_L = 0x01000000;
inline constexpr qint64 pmSSB_U = 0x02000000;
inline constexpr qint64 pmSSB_L = 0x04000000;
inline constexpr qint64 pmDIG_U = 0x08000000;
inline constexpr qint64 pmDIG_L = 0x10000000;
inline constexpr qint64 pmAM = 0x20000000;
inline constexpr qint64 pmFM = 0x40000000;
}  // namespace pm
inline constexpr qint64 PM_SPLIT_ON = 0x8000;
inline constexpr qint64 PM_SPLIT_OFF = 0x10000;
inline constexpr qint64 PM_VFO_SWAP = qint64(1) << 38;

struct BitModo {
    const char* nome;  // pm name
    qint64 bit;
    const char* modo;  // log mode name
};
// PM_TO_MODO in decoding order: the first bit set gives the mode.
extern const std::array<BitModo, 8> PM_MODI_DECODIFICA;

// A diagnostic text, or the failure that stopped it (`ok` false, `testo` the
// failure's text).
struct EsitoDiagnostica {
    bool ok = false;
    QString testo;
};

class OmniRigControl final : public RigControl {
public:
    explicit OmniRigControl(int rig_num = 1);
    OmniRigControl(int rig_num, PiattaformaRig piattaforma);

    const int rig_num;

    // Settings (any thread): the user's OmniRig.exe and Rigs folder (empty:
    // search) and whether OmniRig may be started when needed.
    QString exe_path() const;
    QString rigs_path() const;
    bool avvio_auto() const;
    void imposta_exe_path(const QString& p);
    void imposta_rigs_path(const QString& p);
    void imposta_avvio_auto(bool on);
    // Set when this object started OmniRig.exe, cleared when it ended it.
    std::atomic<bool> _avviato_da_noi{false};

    bool disponibile() const override;
    bool connetti(bool avvia_se_serve = true) override;
    bool _assicura() override;
    HzOpt get_freq() override;
    std::pair<HzOpt, HzOpt> get_freq_ab() override;
    ModoOpt get_modo() override;
    std::pair<ModoOpt, ModoOpt> get_modo_ab() override;
    std::optional<bool> is_split() override;
    std::optional<QString> nome_radio() override;
    bool set_freq(qint64 hz) override;
    bool set_modo(const QString& modo, bool dig_come_usbd = true) override;
    std::optional<bool> toggle_split() override;
    bool vfo_swap() override;
    bool chiudi_omnirig(bool forza = false) override;
    OmniRigControl* come_omnirig() override { return this; }
    void inizio_lavoro() override;
    void fine_lavoro() override;  // drops the COM objects, then leaves COM on this thread

    // Tunes, then sets the band plan's mode for `hz` (or `modo` when the plan
    // has none, or `usa_bandplan` is off). The result is set_freq's.
    bool qsy(qint64 hz, const std::optional<QString>& modo = std::nullopt, bool dig_come_usbd = true,
             bool usa_bandplan = true);
    std::optional<QString> stato();                // StatusStr
    QString diagnostica();                         // ten raw property values
    EsitoDiagnostica diagnostica_ini();            // configuration text
    EsitoDiagnostica diagnostica_split();          // split diagnosis
    std::optional<qint64> leggi_valore_split();    // raw Split
    // One raw property of the rig object (the DX cluster reads Mode so);
    // a failure when not connected.
    EsitoCom leggi_grezzo(const QString& proprieta);
    // True when OmniRig.exe runs or was started now. Safe on any thread.
    bool _avvia_omnirig_exe();

    std::optional<QString> _trova_omnirig_exe();
    bool _omnirig_in_esecuzione();
    std::optional<QString> _radio_selezionata();
    // The Rigs folder; `ok` false (with the failure's text) when the scan
    // meets a folder that cannot be listed.
    struct EsitoCartella {
        bool ok = true;
        std::optional<QString> cartella;
        QString errore;
    };
    EsitoCartella _trova_cartella_rigs();
    // (pm name, mode name) for each mode section the rig file has.
    static QList<QPair<QString, QString>> _modi_supportati_da_ini(const QString& path, const FileSistema& file);

private:
    bool _crea_oggetti();
    void _azzera();
    std::optional<qint64> _leggi_intero(const QString& proprieta);
    std::optional<QString> _leggi_testo(const QString& proprieta);
    bool _scrivi(const QString& proprieta, qint64 valore);
    bool _chiama(const QString& metodo, qint64 argomento);
    std::optional<QString> _decodifica_modo(qint64 valore) const;

    PiattaformaRig m_p;
    std::shared_ptr<OggettoCom> _omni;
    std::shared_ptr<OggettoCom> _rig;
    bool _ok = false;

    mutable QMutex m_dati;  // the settings
    QString m_exe_path;
    QString m_rigs_path;
    bool m_avvio_auto = true;
    QMutex m_avvio;  // one start at a time
};

}  // namespace zok
