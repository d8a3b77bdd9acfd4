#pragma once
// Merging downloaded LoTW and eQSL confirmations into the log, and the small
// rules the download windows share.

#include "utils/qso_record.h"

#include <QString>

namespace zok {

// The merge's band of a frequency in MHz (decimal comma allowed): upper-case
// band, empty when no row holds it. Same table as the alignment's.
QString _banda_da_freq_merge(const QString& freq);
// MFSK with FT4/FT8/FT2/JS8/VARA gives the submode, USB and LSB give SSB.
QString _normalizza_modo_merge(const QString& modo, const QString& submode);
// YYYYMMDD dates at most one day apart; texts that are not dates must be equal.
bool _date_vicine(const QString& d1, const QString& d2);

struct EsitoMerge {
    int abbinati = 0;         // downloaded records that matched
    QsoList senza_match;      // those that did not, in download order
    bool modificato = false;  // a field of the log changed
};

// Merges into `log` (the whole loaded log) in place: every matched record gets
// `campo_rcvd` = "Y" and, when the download carries one, `campo_date`.
EsitoMerge _merge_download_in_log(const QsoList& log, const QsoList& scaricati, const QString& campo_rcvd,
                                  const QString& campo_date);

enum class FormaData { LoTW, Adif };  // "YYYY-MM-DD" or "YYYYMMDD"
QString _normalizza_data_download(const QString& valore, FormaData forma);

// The "<EOR>" marks of a text, in any letter case.
int conta_eor(const QString& testo);
// Lower-cases every field name, in place (field order kept).
void minuscola_campi(QsoList& records);

// Records without a call dropped, and repeats of (call, date, time, band,
// mode) after the first.
QsoList senza_ripetizioni_eqsl(const QsoList& records);
// The eQSL records not yet confirmed (qsl_rcvd other than "Y"), without
// repeats as above.
QsoList eqsl_non_confermati(const QsoList& records);

}  // namespace zok
