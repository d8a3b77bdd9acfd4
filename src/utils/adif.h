#pragma once
// The ADIF writer, the decoding and repair of log files, and the readers.

#include "utils/qso_record.h"

#include <QByteArray>
#include <QString>
#include <array>

namespace zok {

// The line end of the files the program writes: CRLF on Windows, LF elsewhere.
#ifdef Q_OS_WIN
inline constexpr const char* FINE_RIGA = "\r\n";
#else
inline constexpr const char* FINE_RIGA = "\n";
#endif

// The bytes of an ADIF file for `qsos` (header, then one line per record).
QByteArray adif_bytes(const QsoList& qsos);

// Writes `qsos` as an ADIF file at `path`, atomically: the old file stays whole
// when anything fails. Raises ErroreZok with the reason.
void scrivi_adif(const QString& path, const QsoList& qsos);

// Windows-1252 for 0x80..0x9F; the five undefined bytes become U+FFFD.
inline constexpr std::array<char16_t, 32> CP1252_80 = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
inline char16_t carattere_cp1252(unsigned char b) {
    return (b >= 0x80 && b <= 0x9F) ? CP1252_80[b - 0x80] : char16_t(b);
}

// A log file's bytes as text: UTF-8, else Windows-1252 (undefined bytes
// become U+FFFD). Line ends are kept.
QString decodifica_log(const QByteArray& dati);
// UTF-8 with undecodable bytes dropped.
QString decodifica_utf8_ignora(const QByteArray& dati);
// Windows-1252 as this program decodes it.
QString decodifica_cp1252(const QByteArray& dati);
// Whether the bytes are valid UTF-8.
bool utf8_valido(const QByteArray& dati);

// Repairs unclosed end-of-header and end-of-record marks; puts "<EOH>" in
// front of a text without one.
QString fix_adif(const QString& testo);

// The records of an ADIF text: the strict reader, else the tolerant pattern
// reader (last occurrence of a field wins, records without a call dropped).
QsoList leggi_adif_sicuro(const QString& testo);

// A log file's bytes as the open commands read them, in one pass over the
// bytes: the strict reader's result on fix_adif(decodifica_log(dati)) without
// that text ever being made (only a file with end marks to close goes
// through it).
struct RisultatoAdifRigoroso;
RisultatoAdifRigoroso leggi_log_rigoroso_byte(const QByteArray& dati);
// The same with the tolerant reader: leggi_adif_sicuro(fix_adif(decodifica_log(dati))).
QsoList leggi_log_sicuro_byte(const QByteArray& dati);

// Whether the first 200 characters of the file look like Cabrillo.
bool is_cabrillo(const QString& path);
// The merge window's file reader: Cabrillo for .cbr/.log (and Cabrillo-looking
// .txt), ADIF otherwise. Raises ErroreZok.
QsoList leggi_adif(const QString& path);
// One ADIF file read as UTF-8: the strict reader, else the pattern reader in
// its first-occurrence form. Raises ErroreZok when the file cannot be read.
QsoList leggi_adif_puro(const QString& path);

// The Cabrillo reader behind leggi_adif (utils/cabrillo's by default; tests
// may install another, nullptr restores the default).
using LettoreCabrillo = QsoList (*)(const QString& path);
void imposta_lettore_cabrillo(LettoreCabrillo f);

}  // namespace zok
