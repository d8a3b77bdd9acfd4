#pragma once
// A small blocking HTTP client over Qt Network (GET and POST), behind an
// interface so that callers on worker threads can be tested with a scripted
// client. TLS certificates are verified; error texts never carry the
// request's address, only its host. Every answer is read as it arrives up to
// a bound fitting its kind; a request that carries a credential follows a
// redirect only to its own scheme, host and port.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <functional>

namespace zok {

using IntestazioniHttp = QList<QPair<QByteArray, QByteArray>>;

// Bounds on the body of an answer, by its kind.
inline constexpr qint64 LIMITE_RISPOSTA_SERVIZIO = 512 * 1024;       // a lookup, an upload's answer, a page
inline constexpr qint64 LIMITE_RISPOSTA_TLE = 4 * 1024 * 1024;       // an element file
inline constexpr qint64 LIMITE_RISPOSTA_LOG = 1024LL * 1024 * 1024;  // a LoTW report, an eQSL inbox file

enum class TipoErroreHttp {
    Nessuno,       // a 2xx answer
    Stato,         // an answer with another status (its body is kept)
    TimeOut,       // no whole answer within the time-out
    Tls,           // the secure connection was refused (certificate, handshake)
    Rete,          // no connection, a connection dropped before any answer, an unknown host...
    Annullato,     // the job the request ran in was cancelled
    Incompleta,    // the answer began but its connection ended before the end of the body
    TroppoGrande,  // the body went past the request's bound (nothing kept)
    Rinvio,        // a redirect the request may not follow
};

struct RispostaHttp {
    bool ok = false;      // a 2xx answer was received whole
    int stato = 0;        // HTTP status, 0 when none arrived
    QByteArray motivo;    // the reason phrase of the status line
    QByteArray corpo;
    QString errore;       // why it failed: "HTTP 404: Not Found", "time-out dopo 15 s", ...
    TipoErroreHttp tipo = TipoErroreHttp::Nessuno;
};

// What a request may do beyond its address and headers.
struct OpzioniHttp {
    // The request carries a login, a password, a key or a session, in its
    // query, body or headers: it follows a redirect only to the same scheme,
    // host and port, and a plain-http address is used only after the warning
    // (see imposta_avviso_http_in_chiaro).
    bool credenziali = true;
    // The most bytes of body the call keeps; past it the call fails and
    // keeps nothing.
    qint64 limite_byte = LIMITE_RISPOSTA_SERVIZIO;
};

class ClientHttp {
public:
    virtual ~ClientHttp() = default;
    // Blocks until the answer, a failure or `timeout_ms` have passed.
    virtual RispostaHttp get(const QUrl& url, const IntestazioniHttp& intestazioni, int timeout_ms,
                             const OpzioniHttp& opzioni = {}) = 0;
    // As get(), sending `corpo` (the headers name its type).
    virtual RispostaHttp post(const QUrl& url, const IntestazioniHttp& intestazioni, const QByteArray& corpo,
                              int timeout_ms, const OpzioniHttp& opzioni = {});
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

    RispostaHttp get(const QUrl& url, const IntestazioniHttp& intestazioni, int timeout_ms,
                     const OpzioniHttp& opzioni = {}) override;
    RispostaHttp post(const QUrl& url, const IntestazioniHttp& intestazioni, const QByteArray& corpo,
                      int timeout_ms, const OpzioniHttp& opzioni = {}) override;

private:
    RispostaHttp invia(bool post, const QUrl& url, const IntestazioniHttp& intestazioni, const QByteArray& corpo,
                       int timeout_ms, const OpzioniHttp& opzioni);
    QList<QSslCertificate> m_autorita;
};

// The client the program uses unless a caller passes its own.
ClientHttp& client_http_predefinito();

// "https://host:port/path" of `url`, without login, query or fragment: how a
// failure names an address.
QString indirizzo_senza_query(const QUrl& url);

// Same scheme, host and port (the default port of the scheme counts as given).
bool stessa_origine(const QUrl& a, const QUrl& b);

// A credential about to go to a plain-http address: the program warns the
// operator, naming the address ("http://host:port"), once per address per run,
// before the request is sent. `avviso` runs on the calling thread and returns
// when the operator has seen the warning; none installed, nothing is shown.
using AvvisoHttpInChiaro = std::function<void(const QString& indirizzo)>;
void imposta_avviso_http_in_chiaro(AvvisoHttpInChiaro avviso);
// Called by ClientHttpQt before each request that carries a credential.
void avvisa_se_in_chiaro(const QUrl& url);
// Forgets the addresses already warned about (tests).
void dimentica_avvisi_http_in_chiaro();

// "512 KB", "4 MB", "1 GB", "812 byte": a size as the failure texts give it.
QString testo_dimensione(qint64 byte);

// A request of ClientHttpQt made on the UI thread of a windowed application
// (where it would hold every window) is written to the diagnostics and handed
// to this watcher, when one is set; the window tests set one that fails the
// test. An empty function removes it. Answers the watcher it replaces.
std::function<void(const QString& host)> imposta_sentinella_thread_ui(
    std::function<void(const QString& host)> sentinella);

}  // namespace zok
