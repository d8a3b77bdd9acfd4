#include "platform/porta_seriale.h"
#include "utils/diagnostica.h"

#include <QSerialPort>
#include <chrono>

namespace zok {

namespace {

class PortaQt final : public PortaSeriale {
public:
    bool apri(const QString& nome, int baud) override {
        m_porta.close();
        m_porta.setPortName(nome);
        if (!m_porta.setBaudRate(baud) || !m_porta.setDataBits(QSerialPort::Data8) ||
            !m_porta.setParity(QSerialPort::NoParity) || !m_porta.setStopBits(QSerialPort::OneStop) ||
            !m_porta.setFlowControl(QSerialPort::NoFlowControl)) {
            nota_guasto(zok_rig(), "serial port settings", nome + QStringLiteral(": ") + m_porta.errorString());
            return false;
        }
        if (!m_porta.open(QIODevice::ReadWrite)) {
            nota_guasto(zok_rig(), "opening the serial port", nome + QStringLiteral(": ") + m_porta.errorString());
            return false;
        }
        m_porta.clearError();
        return true;
    }
    void chiudi() override {
        if (m_porta.isOpen()) m_porta.close();
        m_porta.clearError();
    }
    bool aperta() const override { return m_porta.isOpen(); }
    bool svuota_ingresso() override {
        if (!m_porta.isOpen()) return false;
        // Both what the system holds and what Qt has buffered.
        if (!m_porta.clear(QSerialPort::Input)) return false;
        return !guasta();
    }
    bool scrivi(const QByteArray& dati, int timeout_ms) override {
        if (!m_porta.isOpen()) return false;
        if (m_porta.write(dati) != dati.size()) return false;
        QElapsedTimerLite t;
        while (m_porta.bytesToWrite() > 0) {
            const int resto = timeout_ms - t.trascorsi();
            if (resto <= 0) return false;
            if (!m_porta.waitForBytesWritten(resto)) {
                if (m_porta.error() == QSerialPort::TimeoutError) m_porta.clearError();
                if (guasta()) return false;
            }
        }
        return !guasta();
    }
    Lettura leggi_byte(int timeout_ms, char* byte) override {
        if (!m_porta.isOpen()) return Lettura::errore;
        if (m_porta.bytesAvailable() == 0 && !m_porta.waitForReadyRead(timeout_ms)) {
            // A time-out is silence; only a real error (the port went away) fails.
            if (m_porta.error() == QSerialPort::TimeoutError) m_porta.clearError();
            return guasta() ? Lettura::errore : Lettura::niente;
        }
        if (m_porta.bytesAvailable() == 0) return guasta() ? Lettura::errore : Lettura::niente;
        if (!m_porta.getChar(byte)) return Lettura::errore;
        return Lettura::byte;
    }

private:
    // A small monotonic stopwatch in ms.
    struct QElapsedTimerLite {
        std::chrono::steady_clock::time_point inizio = std::chrono::steady_clock::now();
        int trascorsi() const {
            return int(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inizio)
                           .count());
        }
    };
    bool guasta() const {
        const QSerialPort::SerialPortError e = m_porta.error();
        return e != QSerialPort::NoError && e != QSerialPort::TimeoutError;
    }
    QSerialPort m_porta;
};

}  // namespace

FabbricaPorte fabbrica_porte_di_sistema() {
    FabbricaPorte f;
    f.disponibile = [] { return true; };  // the program links Qt's serial-port support
    f.crea = [] { return std::unique_ptr<PortaSeriale>(std::make_unique<PortaQt>()); };
    return f;
}

}  // namespace zok
