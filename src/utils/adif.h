#pragma once
// The ADIF writer, the decoding and repair of log files, and the readers.

#include "utils/qso_record.h"

#include <QByteArray>
#include <QString>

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
