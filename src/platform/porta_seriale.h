#pragma once
// A serial port as the SDR Console source uses it: 8 data bits, no parity,
// one stop bit, no flow control; writes bounded in time and single-byte reads
// with a time-out. The system's port is QSerialPort (on Linux the name is a
// device path such as /dev/ttyUSB0 or a pty link); tests may put a fake in.

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

namespace zok {

class PortaSeriale {
public:
    enum class Lettura { byte, niente, errore };  // a byte came; silence; the port failed

    virtual ~PortaSeriale() = default;
    virtual bool apri(const QString& nome, int baud) = 0;
    virtual void chiudi() = 0;
    virtual bool aperta() const = 0;
    // Discards whatever waits in the input buffer.
    virtual bool svuota_ingresso() = 0;
    // True when every byte left within `timeout_ms`.
    virtual bool scrivi(const QByteArray& dati, int timeout_ms) = 0;
    virtual Lettura leggi_byte(int timeout_ms, char* byte) = 0;
};

// Makes the ports; `disponibile` says whether serial-port support is present.
struct FabbricaPorte {
    std::function<bool()> disponibile;
    std::function<std::unique_ptr<PortaSeriale>()> crea;
};

FabbricaPorte fabbrica_porte_di_sistema();

}  // namespace zok
