#pragma once
// WSJT-X's UDP message protocol: a big-endian reader that never trusts a
// count, the two decoders (the ZOK Alert monitor's and the live listener's),
// the Reply encoder and the two band tables.
//
// Decoders run on receive threads and never throw: what they cannot read is
// dropped. Everything here is pure and thread-safe.

#include "utils/qso_record.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHostAddress>
#include <QString>
#include <cstdint>
#include <optional>
#include <variant>

namespace zok::wsjtx {

inline constexpr quint32 MAGIC = 0xADBCCBDAu;
inline constexpr quint32 SCHEMA = 2;
inline constexpr qsizetype MAX_DATAGRAMMA = 8192;

enum Tipo : quint32 { STATUS = 1, DECODE = 2, REPLY = 4, QSO_LOGGED = 5 };

// Big-endian reader over one datagram. The position is 64-bit and moves on by
// a string's full count even when the bytes are not there, so the next
// fixed-width read fails; no read ever sizes memory from a count.
class Lettore {
public:
    explicit Lettore(QByteArrayView dati) : m_dati(dati) {}
    bool u8(quint8& v);
    bool u32(quint32& v);
    bool i32(qint32& v);
    bool u64(quint64& v);
    bool f64(double& v);
    // A uint32 count then that many UTF-8 bytes; 0xFFFFFFFF is a null string
    // (empty text, no bytes). The text is what is there, cut at the end;
    // invalid UTF-8 becomes U+FFFD. Fails only when the count itself is cut.
    bool stringa(QString& v);
    quint64 posizione() const { return m_pos; }

private:
    bool prendi(int n, const char*& p);
    QByteArrayView m_dati;
    quint64 m_pos = 0;
};

// A date-time field: Julian day, milliseconds since midnight, time spec.
struct DataOra {
    quint64 giorno = 0;
    quint32 ms = 0;
    quint8 spec = 0;
};
bool leggi_data_ora(Lettore& r, DataOra& v);

// "YYYYMMDD" from a Julian day (Fliegel–Van Flandern); empty text for a day
// outside the years 0000-9999.
QString data_da_giuliano(quint64 giorno);
// "HHMMSS" from milliseconds since midnight, leftover milliseconds dropped;
// empty text for a count past the end of the day.
QString ora_da_ms(quint32 ms);
// MHz text of a frequency in Hz: six decimals, trailing zeros and point dropped.
QString mhz_da_hz(quint64 hz);

// The monitor's 15-row band table: empty text when no row holds it.
QString banda_monitor(quint64 hz);
// The listener's 13-row band table: "?" when no row holds it.
QString banda_listener(quint64 hz);

// --- messages ---

struct Status {
    quint64 dial_hz = 0;
    QString modo;  // as received
};

struct Decode {
    bool nuovo = false;
    quint32 ms = 0;
    qint32 snr = 0;
    double dt = 0.0;
    quint32 df = 0;
    QString modo;       // as received
    QString messaggio;  // exactly as received
};

struct QsoLogged {
    DataOra off;
    QString dx_call, dx_grid;
    quint64 tx_hz = 0;
    QString modo, rst_sent, rst_rcvd, tx_pwr, commento, nome;
    DataOra on;
    // The optional block: each field read while the datagram lasts.
    std::optional<QString> operatore, mio_call, mio_grid, scambio_inviato, scambio_ricevuto;
};

// One datagram of the protocol.
struct WsjtxMessage {
    quint32 schema = 0;
    quint32 tipo = 0;
    QString id;
    std::variant<std::monostate, Status, Decode, QsoLogged> corpo;
};

// --- the monitor's decoder ---

// What one datagram gives the monitor.
struct EsitoMonitor {
    // The client id to remember: set for every datagram whose magic matched
    // and whose id is not empty, whatever its type.
    std::optional<QString> id;
    // At most one message: Status, Decode or QSO Logged read whole (the
    // optional block of QSO Logged as far as it goes).
    std::optional<WsjtxMessage> messaggio;
};
EsitoMonitor decodifica_monitor(QByteArrayView dati);

// The monitor's record of a QSO Logged: band from its own table, else
// `banda_corrente` (the band of the last Status); no end date or time;
// `stx`/`srx` only when not empty.
QsoPtr record_monitor(const QsoLogged& m, const QString& banda_corrente);

// --- the listener's decoder ---

// The record of a QSO Logged datagram (types other than 5 and anything that
// cannot be read give no value); fields 12 on are not read.
QsoPtr decodifica_listener(QByteArrayView dati);

// --- the Reply encoder ---

// The twelve fields of a Reply (type 4) for a stored decode.
QByteArray codifica_reply(const QString& id, quint32 ms, qint32 snr, double dt, quint32 df,
                          const QString& modo, const QString& messaggio);

}  // namespace zok::wsjtx
