#pragma once
// A small blocking HTTP client over Qt Network (GET and POST), behind an
// interface so that callers on worker threads can be tested with a scripted
// client. TLS certificates are verified; error texts never carry the
// request's address, only its host.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <functional>

namespace zok {

using IntestazioniHttp = QList<QPair<QByteArray, QByteArray>>;

enum class TipoErroreHttp {
    Nessuno,  // a 2xx answer
    Stato,    // an answer with another status
    TimeOut,  // no whole answer within the time-out
    Tls,      // the secure connection was refused (certificate, handshake)
    Rete,     // no connection, a dropped connection, an unknown host...
    Annullato,  // the job the request ran in was cancelled
};

struct RispostaHttp {
    bool ok = false;      // a 2xx answer was received whole
    int stato = 0;        // HTTP status, 0 when none arrived
    QByteArray motivo;    // the reason phrase of the status line
    QByteArray corpo;
    QString errore;       // why it failed: "HTTP 404: Not Found", "time-out dopo 15 s", ...
    TipoErroreHttp tipo = TipoErroreHttp::Nessuno;
};

class ClientHttp {
public:
    virtual ~ClientHttp() = default;
    // Blocks until the answer, a failure or `timeout_ms` have passed.
    virtual RispostaHttp get(const QUrl& url, const IntestazioniHttp& intestazioni, int timeout_ms) = 0;
    // As get(), sending `corpo` (the headers name its type).
    virtual RispostaHttp post(const QUrl& url, const IntestazioniHttp& intestazioni, const QByteArray& corpo,
                              int timeout_ms);
};

// The Qt Network client. Each call makes its own network manager and event
// loop on the calling thread, so it can run on any worker thread; the loop
// excludes user input.
class ClientHttpQt final : public ClientHttp {
public:
    ClientHttpQt() = default;
    // Also trusts these authorities beside the system's (tests trust their own
    // throwaway certificate this way; the program never does).
    explicit ClientHttpQt(QList<QSslCertificate> autorita_in_piu) : m_autorita(std::move(autorita_in_piu)) {}

    RispostaHttp get(const QUrl& url, const IntestazioniHttp& intestazioni, int timeout_ms) override;
    RispostaHttp post(const QUrl& url, const IntestazioniHttp& intestazioni, const QByteArray& corpo,
                      int timeout_ms) override;

private:
    RispostaHttp invia(bool post, const QUrl& url, const IntestazioniHttp& intestazioni, const QByteArray& corpo,
                       int timeout_ms);
    QList<QSslCertificate> m_autorita;
};

// The client the program uses unless a caller passes its own.
ClientHttp& client_http_predefinito();

// A request of ClientHttpQt made on the UI thread of a windowed application
// (where it would hold every window) is written to the diagnostics and handed
// to this watcher, when one is set; the window tests set one that fails the
// test. An empty function removes it. Answers the watcher it replaces.
std::function<void(const QString& host)> imposta_sentinella_thread_ui(
    std::function<void(const QString& host)> sentinella);

}  // namespace zok
