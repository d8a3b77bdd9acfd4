#pragma once
// Cloudlog, on the operator's own server: a read-only connection test and the
// upload of one QSO as a one-record ADIF form (which Club Log's real-time
// upload sends too).

#include <QString>

#include "net/uploaders_comune.h"

namespace zok {

class CloudlogUploader {
public:
    static constexpr int TIMEOUT_TEST_MS = 15000;
    static constexpr int TIMEOUT_UPLOAD_MS = 20000;

    // No network traffic here. `http` defaults to the program's client.
    CloudlogUploader(const QString& base_url, const QString& api_key, const QString& station_profile_id,
                     ClientHttp* http = nullptr);

    // base address + "/index.php/api/qso"
    QString _endpoint() const;
    // Read-only: the key's rights ("auth") and the station profile ("station_info").
    EsitoServizio test_connection();
    UploadResult upload_qso(const QsoRecord& qso);

    // The one-record ADIF form: "<NAME:n>value..." then "<eor>".
    static QString _qso_to_adif_string(const QsoRecord& qso);
    static QString _sanifica_val(const QString& nome, const QString& valore);
    // The JSON body of upload_qso (keys in order, non-ASCII as \u escapes).
    QByteArray corpo_upload(const QsoRecord& qso) const;

    QString base_url;
    QString api_key;
    QString station_profile_id;
    int timeout_prova_ms = 0;  // tests: replaces every time-out when > 0

private:
    int timeout(int ms) const { return timeout_prova_ms > 0 ? timeout_prova_ms : ms; }
    ClientHttp* m_http;
};

}  // namespace zok
