#pragma once
// The two confirmation downloads: the LoTW report (with the date of its most
// recent confirmation, `last_qsl`) and the eQSL inbox (a page naming the ADIF
// file, then the file).

#include <QString>

#include "net/uploaders_comune.h"

namespace zok {

class LotwDownloader {
public:
    static constexpr int TIMEOUT_MS = 120000;
    static inline const QString PERCORSO = QStringLiteral("/lotwuser/lotwreport.adi");

    // No network traffic here. `base` replaces the LoTW address (empty: the
    // setting "lotw_url", else the real service); `http` defaults to the program's client.
    LotwDownloader(const QString& username, const QString& password, const QString& base = {},
                   ClientHttp* http = nullptr);

    QString URL() const { return base + PERCORSO; }
    // Dates as YYYY-MM-DD; empty texts leave the filter out.
    EsitoDownload download(const QString& qsl_since = {}, const QString& owncall = {}, bool qsl_detail = false,
                           const QString& startdate = {}, const QString& enddate = {});
    // The request download() sends (tests and benchmarks).
    QUrl url_download(const QString& qsl_since, const QString& owncall, bool qsl_detail,
                      const QString& startdate, const QString& enddate) const;

    QString username;
    QString password;
    QString last_qsl;  // YYYY-MM-DD of the latest confirmation of the last report that had one
    QString base;
    int timeout_prova_ms = 0;  // tests: replaces the time-out when > 0
    qint64 limite_prova = 0;   // tests: replaces the bound on the report when > 0

private:
    ClientHttp* m_http;
};

class EqslDownloader : public AccessoEqsl {
public:
    static constexpr int TIMEOUT_INBOX_MS = 60000;
    static constexpr int TIMEOUT_FILE_MS = 120000;

    // As LotwDownloader; the address setting is "eqsl_url".
    EqslDownloader(const QString& username, const QString& password, const QString& qth_nickname = {},
                   const QString& base = {}, ClientHttp* http = nullptr);

    QString BASE_URL() const { return base; }
    QString INBOX_URL() const { return base + QStringLiteral("/qslcard/DownloadInBox.cfm"); }
    // `rcvd_since` as YYYYMMDD; empty takes the whole inbox.
    EsitoDownload download(const QString& rcvd_since = {});
    QUrl url_inbox(const QString& rcvd_since) const;
    // The link of an inbox page made absolute; empty when the page has none.
    QString link_adif(const QString& pagina) const;
};

}  // namespace zok
