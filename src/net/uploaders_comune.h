#pragma once
// What the online logbook clients share: their results, the service addresses
// (settings), the form and multipart bodies built by hand, the upload ADIF
// text, and one request whose failure text names the status or the kind of
// failure, never the address, the login or a key.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

#include "net/http_get.h"
#include "utils/qso_record.h"

namespace zok {

// One QSO sent to Cloudlog or Club Log in real time.
struct UploadResult {
    bool ok = false;   // accepted, also as a duplicate
    bool dup = false;  // reported as a duplicate
    QString msg;       // for the window's log
};

// test_connection, upload_bulk_adif, the QO-100 DX Club upload.
struct EsitoServizio {
    bool ok = false;
    QString msg;
};

// The eQSL ADIF import.
struct EsitoImportEqsl {
    bool ok = false;
    QString msg;
    std::optional<int> added;
    std::optional<int> total;
};

// Both downloads: on success the ADIF text and "OK" (the eQSL inbox also: empty
// text and "NO_QSO"); on failure empty text and the message.
struct EsitoDownload {
    bool ok = false;
    QString adif;
    QString msg;
};

// The services with a fixed address. Each is a setting of impostazioni.json
// (a non-empty text), else the service's real address.
enum class ServizioOnline { ClubLog, Eqsl, Lotw, Qo100 };
const char* chiave_indirizzo_servizio(ServizioOnline servizio);  // "clublog_url", ...
QString indirizzo_predefinito_servizio(ServizioOnline servizio);
QString indirizzo_servizio_online(ServizioOnline servizio);       // reads the settings
// `base` without trailing slashes, or the service's address when empty.
QString base_servizio(const QString& base, ServizioOnline servizio);

// The account the eQSL clients share: login and QTH nickname trimmed, the
// site's address through base_servizio, the program's HTTP client when none
// is given.
class AccessoEqsl {
public:
    QString username;
    QString password;
    QString qth_nickname;
    QString base;
    int timeout_prova_ms = 0;  // tests: replaces the time-out when > 0
    qint64 limite_prova = 0;   // tests: replaces the bound on the inbox file when > 0

protected:
    AccessoEqsl(const QString& username, const QString& password, const QString& qth_nickname, const QString& base,
                ClientHttp* http);

    ClientHttp* m_http;
};

namespace uploaders {

inline const QByteArray USER_AGENT = QByteArrayLiteral("ADIF-ZOK/2.3");
inline const QString NOME_FILE_ADIF = QStringLiteral("adif_zok_export.adi");

// application/x-www-form-urlencoded: blanks as "+", everything but letters,
// digits and "-._~" percent-encoded from UTF-8 ("+" is %2B).
QByteArray codifica_form(const QString& valore);
QByteArray corpo_form(const QList<QPair<QString, QString>>& campi);
QUrl url_con_query_form(const QString& indirizzo, const QList<QPair<QString, QString>>& campi);

// A multipart/form-data body with CRLF line ends: the text parts in order, then
// the file part `nome_file_campo` holding `dati`. A value (or file name)
// holding CR, LF, a double quote or the boundary cannot be framed safely:
// `errore` says which field and no body is made.
struct ParteMultipart {
    QString nome;
    QString valore;
};
std::optional<QByteArray> corpo_multipart(const QByteArray& boundary, const QList<ParteMultipart>& parti,
                                          const QString& nome_file_campo, const QString& nome_file,
                                          const QByteArray& dati, QString* errore);

// The answer as text (UTF-8, undecodable bytes replaced).
inline QString testo_utf8(const QByteArray& b) { return QString::fromUtf8(b); }

// A service's answer quoted in a message: its secrets masked, then at most
// LUNGHEZZA_ESTRATTO characters of it ("…" after a cut), so an error page of
// hundreds of KB never fills a box past the screen.
inline constexpr qsizetype LUNGHEZZA_ESTRATTO = 500;
QString estratto(const QString& testo, const QStringList& segreti);

// An outcome for a message box: at most RIGHE_RIQUADRO lines and
// LUNGHEZZA_RIQUADRO characters of it, "…" on a line of its own after a cut.
// A service may answer a line per record (thousands, for a whole log): the
// window's own log keeps them all, the box stays on the screen.
inline constexpr int RIGHE_RIQUADRO = 20;
inline constexpr qsizetype LUNGHEZZA_RIQUADRO = 2000;
QString per_riquadro(const QString& testo);

// The description of a failure that is not an error status: the time-out, the
// refused secure connection or the network error, in our own words. Secrets
// are masked.
QString descrizione_fallimento(const RispostaHttp& r, const QUrl& url, const QStringList& segreti);

// `testo` with every non-empty secret (plain or percent/form-encoded) as "***".
QString maschera_segreti(QString testo, const QStringList& segreti);

// Appends `n` (not negative) in decimal.
void aggiungi_numero(QString& out, qsizetype n);

// An HTML page as clean text: every tag replaced by a blank, runs of white
// space collapsed to one blank, trimmed.
QString pulisci_html(const QString& pagina);

}  // namespace uploaders

// The upload ADIF text (tqsl, the Club Log bulk upload, the eQSL import): the
// four header lines, then one line per QSO in order, fields joined by a blank
// and ended by " <EOR>", lines joined by a line feed, no final line feed.
QString testo_upload_adif(const QsoList& qsos);

}  // namespace zok
