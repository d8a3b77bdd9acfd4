#pragma once
// A small blocking GET over Qt Network, behind an interface so that callers
// on worker threads can be tested with a scripted client. TLS certificates
// are verified; error texts never carry the request's address.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

namespace zok {

struct RispostaHttp {
    bool ok = false;      // a 2xx answer was received whole
    int stato = 0;        // HTTP status, 0 when none arrived
    QByteArray corpo;
    QString errore;       // why it failed: "HTTP 404: Not Found", "time-out dopo 15 s", ...
};

class ClientHttp {
public:
    virtual ~ClientHttp() = default;
    // Blocks until the answer, a failure or `timeout_ms` have passed.
    virtual RispostaHttp get(const QUrl& url, const QList<QPair<QByteArray, QByteArray>>& intestazioni,
                             int timeout_ms) = 0;
};

// The Qt Network client. Each call makes its own network manager and event
// loop on the calling thread, so it can run on any worker thread.
class ClientHttpQt final : public ClientHttp {
public:
    RispostaHttp get(const QUrl& url, const QList<QPair<QByteArray, QByteArray>>& intestazioni,
                     int timeout_ms) override;
};

// The client the program uses unless a caller passes its own.
ClientHttp& client_http_predefinito();

}  // namespace zok
