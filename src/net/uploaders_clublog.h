#pragma once
// Club Log: one QSO in real time (a form) and a whole ADIF text (multipart).

#include <QString>

#include "net/uploaders_comune.h"

namespace zok {

class ClublogUploader {
public:
    static inline const QString REALTIME_PATH = QStringLiteral("/realtime.php");
    static inline const QString PUTLOGS_PATH = QStringLiteral("/putlogs.php");
    static inline const QByteArray BOUNDARY = QByteArrayLiteral("----VIRARIZBoundary7d8f1a2c");
    static constexpr int TIMEOUT_REALTIME_MS = 20000;
    static constexpr int TIMEOUT_BULK_MS = 120000;

    // No network traffic here. `base` replaces the Club Log address (empty: the
    // setting "clublog_url", else the real service).
    ClublogUploader(const QString& email, const QString& password, const QString& callsign, const QString& api_key,
                    const QString& base = {}, ClientHttp* http = nullptr);

    QString REALTIME_URL() const { return base + REALTIME_PATH; }
    QString PUTLOGS_URL() const { return base + PUTLOGS_PATH; }

    UploadResult upload_qso_realtime(const QsoRecord& qso);
    EsitoServizio upload_bulk_adif(const QString& adif_text, const QString& filename = uploaders::NOME_FILE_ADIF);

    // The bodies the two uploads send (tests and benchmarks); no body when a
    // value cannot be framed (`errore` says why).
    QByteArray corpo_realtime(const QsoRecord& qso) const;
    std::optional<QByteArray> corpo_bulk(const QString& adif_text, const QString& filename, QString* errore) const;

    QString email;
    QString password;
    QString callsign;
    QString api_key;
    QString base;
    int timeout_prova_ms = 0;  // tests: replaces every time-out when > 0

private:
    QStringList segreti() const { return {password, api_key, email}; }
    int timeout(int ms) const { return timeout_prova_ms > 0 ? timeout_prova_ms : ms; }
    ClientHttp* m_http;
};

}  // namespace zok
