#pragma once
// SWL reports among the eQSL records: which records are listener reports, the
// SWL log file `swl_log.adi` (read and grown without repeats), and the file of
// the other unmatched records.

#include "utils/qso_record.h"

#include <QByteArray>
#include <QSet>
#include <QString>

namespace zok {

// The SWL log file's first line (written only into a new or empty file).
extern const QString HEADER_SWL;
extern const QString NOME_SWL_LOG;  // "swl_log.adi"

// A listener's call: "/SWL" inside or "SWL" at the end, eQSL's listener
// identifier (1-3 letters, "-", 3-6 digits, "-", 1-4 letters), or three or
// more leading digits.
bool _is_swl_call(const QString& call);

// The value of field `nome` in one piece of ADIF text: after its tag (any
// letter case) up to the next "<", trimmed; CALL ends also at a blank.
QString _valore_campo_swl(QStringView pezzo, const QString& nome);

// The SWL calls known from the SWL log file's text (upper case).
QSet<QString> chiamate_swl_da_testo(const QString& testo);
// ... from the file; none when it cannot be read.
QSet<QString> leggi_chiamate_swl(const QString& path);

// Identity of a record for the repeats test: call, date, band, first four
// characters of the mode, upper case, joined.
QString identita_swl(const QString& call, const QString& data, const QString& banda, const QString& modo);
QString identita_swl(const QsoRecord& q);
QSet<QString> identita_da_testo(const QString& testo);

// The review window's rows: records without a call dropped, repeats of the
// identity after the first dropped.
QsoList righe_revisione(const QsoList& records);

// Whether a record is an SWL report: app_eqsl_swl "Y", an SWL call, or a
// call known from the SWL log file.
bool e_rapporto_swl(const QsoRecord& q, const QSet<QString>& chiamate_note);

// (date, band, first four characters of the mode) of the log's QSOs. With
// `solo_complete` only those with a date and a band.
QSet<QString> chiavi_log_swl(const QsoList& log, bool solo_complete);
QString chiave_qso_swl(const QsoRecord& q);

// One line of the file: every field with a non-blank value, trimmed, then
// "<EOR>" and a line break.
QString riga_swl(const QsoRecord& q);

// The SWL log file's default place: beside the open log, else in `home`.
QString percorso_swl_predefinito(const QString& filepath_log, const QString& home);

struct EsitoSalvaSwl {
    bool ok = false;
    int scritti = 0;
    QString errore;
};

// Appends to the SWL log file the records whose identity it does not hold yet:
// the old content plus the new lines, written atomically, so a failure leaves
// the old file whole. The header goes first only into a new or empty file.
EsitoSalvaSwl salva_swl_log(const QString& path, const QsoList& records);

// The whole file of the other records: header, then one line each.
QByteArray testo_non_swl(const QsoList& records);

// The upload of the SWL log file to eQSL's ADIF import: one form POST
// (Callsign, Password, ADIFData, Compete = "Y"), User-Agent "ADIF-ZOK/2.4",
// 30 s. The answer is judged by the eQSL import's rules: a refusal fails with
// its message. Messages never hold the login.
struct EsitoUploadSwl {
    bool ok = false;
    QString risposta;   // the answer as clean text
    QString messaggio;  // why it failed
};
inline constexpr int TIMEOUT_UPLOAD_SWL_MS = 30000;
class ClientHttp;
// `base` empty: the eQSL address setting, else the real site.
EsitoUploadSwl upload_swl_log(const QString& user, const QString& password, const QString& adif,
                              const QString& base = {}, ClientHttp* http = nullptr);

}  // namespace zok
