#pragma once
// Cabrillo 3.0 contest logs: the writer (records and header to text) and the
// reader (text to records). The reader accepts more than the writer produces.

#include "utils/qso_record.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <utility>

namespace zok {

// The contest names the export dialog and the contest head offer, in order.
const QStringList& contest_list();
inline const QString CONTEST_PREDEFINITO = QStringLiteral("CQ-WW-SSB");

// Frequency token in kHz to ADIF band, in ascending kHz order.
const QList<std::pair<int, QString>>& freq_map();
// Cabrillo mode to ADIF mode; other modes are taken as they stand.
const QList<std::pair<QString, QString>>& mode_map();

// The header values of the export dialog.
struct IntestazioneCabrillo {
    QString callsign;
    QString contest = CONTEST_PREDEFINITO;
    QString categoria_operatore = QStringLiteral("SINGLE-OP");
    QString categoria_banda = QStringLiteral("ALL");
    QString categoria_modo = QStringLiteral("SSB");
    QString categoria_potenza = QStringLiteral("HIGH");
    QString operatori;
    QString club;
    QString location;
    QString punteggio = QStringLiteral("0");
};

// One "QSO:" line (without line end); `mio_call` stands for a missing
// station_callsign.
QString riga_qso_cabrillo(const QsoRecord& q, const QString& mio_call);
// The whole file: ASCII, every other character written as "?", the platform's
// line ends.
QByteArray cabrillo_bytes(const QsoList& qsos, const IntestazioneCabrillo& h);
// Writes the file atomically. Raises ErroreZok with the reason.
void genera_cbr(const QString& path, const QsoList& qsos, const IntestazioneCabrillo& h);

// Token tests of the reader.
bool _is_grid(const QString& token);  // AA00 or AA00aa (A-R, then A-X)
bool _is_rst(const QString& token);   // 2 or 3 digits
// The first token passing `test`, else `altrimenti`.
QString _pick(const QStringList& tokens, bool (*test)(const QString&), const QString& altrimenti);

// The records of a Cabrillo text, in file order; malformed QSO lines are skipped.
QsoList leggi_cabrillo_testo(const QString& testo);
// The records of a Cabrillo file (UTF-8, undecodable bytes dropped). Raises
// ErroreZok when the file cannot be read.
QsoList _leggi_cabrillo(const QString& path);

}  // namespace zok
