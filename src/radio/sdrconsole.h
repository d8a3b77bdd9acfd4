#pragma once
// The SDR Console source: reads frequency and mode from SDR Console's CAT
// server (Kenwood TS-2000 commands) on a serial port. It only reads: the mode,
// split and VFO operations give false or no value. The port opens on first
// use and stays open while SDR Console is silent; a failed exchange closes it
// and the next use opens it again. The port belongs to the thread that uses
// it; the port's name may be changed from any thread (prenota_porta).

#include "platform/porta_seriale.h"
#include "radio/rig_control.h"

#include <QHash>
#include <QMutex>
#include <atomic>
#include <functional>
#include <memory>

namespace zok {

// Mode codes of the reply to "MD;".
extern const QHash<QString, QString> _MD_TO_MODO;

// Frequency in Hz of a reply "<prefisso><digits>;" (prefix "FA" or "FB");
// no value for anything else, or for a number that does not fit 64 bits.
HzOpt frequenza_da_risposta(const QString& risposta, const QString& prefisso);
// Mode name of a reply "MD<code>;", no value for an unknown code.
ModoOpt modo_da_risposta(const QString& risposta);

class SDRConsoleControl final : public RigControl {
public:
    explicit SDRConsoleControl(const QString& porta = QStringLiteral("COM11"), int baud = 57600);
    // Tests: another port maker and a monotonic clock in ms.
    SDRConsoleControl(const QString& porta, int baud, FabbricaPorte fabbrica, std::function<qint64()> orologio_ms);
    ~SDRConsoleControl() override;

    QString porta() const;
    int baud() const;
    bool aperta() const;

    // Closes the port and takes the new name (and speed, when not 0).
    void imposta_porta(const QString& porta, int baud = 0);
    // The same from another thread than the port's: the name (and speed)
    // hold at once, the port is closed by its own thread at its next use.
    void prenota_porta(const QString& porta, int baud = 0);

    bool disponibile() const override;
    bool connetti(bool avvia_se_serve = true) override;
    bool _assicura() override;
    HzOpt get_freq() override;
    std::pair<HzOpt, HzOpt> get_freq_ab() override;
    ModoOpt get_modo() override;
    std::pair<ModoOpt, ModoOpt> get_modo_ab() override;
    std::optional<bool> is_split() override { return false; }
    std::optional<QString> nome_radio() override { return QStringLiteral("SDR Console"); }
    // Sends "FA" and 11 digits; false for a frequency that has no such form or
    // when the command could not be written.
    bool set_freq(qint64 hz) override;
    bool set_modo(const QString&, bool = true) override { return false; }
    std::optional<bool> toggle_split() override { return std::nullopt; }
    bool vfo_swap() override { return false; }
    bool chiudi_omnirig(bool forza = false) override;
    void fine_lavoro() override { _chiudi(); }
    void interrompi() override { m_interrotto = true; }

    // One CAT exchange: the reply up to its ";" (or what came within 1.0 s
    // after the write), empty on failure.
    QString _invia(const QString& comando);

    static constexpr int TIMEOUT_LETTURA_MS = 200;
    static constexpr int FINESTRA_RISPOSTA_MS = 1000;

private:
    struct Scambio {
        bool scritto = false;
        QString risposta;
    };
    Scambio _scambia(const QString& comando);
    void _chiudi();
    void _applica_cambio();  // a name changed elsewhere: close the port now

    mutable QMutex m_nome;  // m_porta, m_baud
    QString m_porta;
    int m_baud;
    std::atomic<bool> m_cambio{false};
    std::atomic<bool> m_interrotto{false};
    FabbricaPorte m_fabbrica;
    std::function<qint64()> m_orologio;
    std::unique_ptr<PortaSeriale> _ser;
    mutable std::atomic<int> _serial_ok{-1};  // not yet asked, 0, 1
};

}  // namespace zok
