#include "net/http_get.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSet>
#include <QSslConfiguration>
#include <QSslError>
#include <QThread>
#include <QTimer>
#include <cmath>
#include <memory>
#include <mutex>

#include "utils/diagnostica.h"
#include "utils/lavori.h"

namespace zok {

namespace {

// How often a request looks at its job's cancel flag.
constexpr int CONTROLLO_ANNULLO_MS = 20;

std::mutex g_mutex_sentinella;
std::function<void(const QString&)> g_sentinella;

// The thread of a windowed application's event loop.
bool sul_thread_ui() {
    QCoreApplication* app = QCoreApplication::instance();
    return app && qobject_cast<QGuiApplication*>(app) && QThread::currentThread() == app->thread();
}

void segnala_se_thread_ui(const QString& host) {
    if (!sul_thread_ui()) return;
    qCWarning(zok_net).noquote() << QStringLiteral("HTTP request to %1 made on the UI thread").arg(host);
    std::function<void(const QString&)> s;
    {
        std::lock_guard<std::mutex> l(g_mutex_sentinella);
        s = g_sentinella;
    }
    if (s) s(host);
}

constexpr int MAX_RINVII = 10;

// What Qt's network thread may hold of a body before it is taken: without a
// cap that thread reads on as fast as the peer writes, and a huge answer
// piles up in memory before the bound below is ever looked at.
constexpr qint64 BUFFER_LETTURA = 256 * 1024;

// The errors Qt makes out of an HTTP status: the answer arrived whole and its
// body is the service's own word.
bool errore_di_stato(QNetworkReply::NetworkError e) {
    const int c = int(e);
    if (e == QNetworkReply::ProtocolUnknownError || e == QNetworkReply::ProtocolFailure) return false;
    return (c >= QNetworkReply::ContentAccessDenied && c <= QNetworkReply::UnknownServerError) ||
           e == QNetworkReply::ProxyAuthenticationRequiredError;
}

bool https(const QUrl& u) { return u.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0; }
bool http(const QUrl& u) { return u.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0; }

int porta(const QUrl& u) { return u.port(https(u) ? 443 : http(u) ? 80 : -1); }

// "http://host" with the port when it is not the scheme's own.
QString origine(const QUrl& u) {
    QString s = u.scheme().toLower() + QStringLiteral("://") + u.host();
    const int p = u.port();
    if (p >= 0 && p != (https(u) ? 443 : 80)) s += QLatin1Char(':') + QString::number(p);
    return s;
}

QMutex g_mutex_avviso;
AvvisoHttpInChiaro g_avviso;
QSet<QString> g_avvisati;

RispostaHttp fallita(TipoErroreHttp tipo, const QString& errore) {
    RispostaHttp r;
    r.tipo = tipo;
    r.errore = errore;
    return r;
}

}  // namespace

std::function<void(const QString& host)> imposta_sentinella_thread_ui(
    std::function<void(const QString& host)> sentinella) {
    std::lock_guard<std::mutex> l(g_mutex_sentinella);
    std::swap(g_sentinella, sentinella);
    return sentinella;
}

QString testo_dimensione(qint64 byte) {
    // Rounded up: a size shown is never below the true one.
    const auto unita = [byte](qint64 passo, const char* nome) {
        const double v = double(byte) / double(passo);
        const double scala = v < 10 ? 10.0 : 1.0;
        QString n = QString::number(std::ceil(v * scala - 1e-9) / scala, 'f', v < 10 ? 1 : 0);
        if (n.endsWith(QLatin1String(".0"))) n.chop(2);
        n.replace(QLatin1Char('.'), QLatin1Char(','));
        return n + QLatin1Char(' ') + QLatin1String(nome);
    };
    if (byte >= 1024LL * 1024 * 1024) return unita(1024LL * 1024 * 1024, "GB");
    if (byte >= 1024LL * 1024) return unita(1024LL * 1024, "MB");
    if (byte >= 1024) return unita(1024, "KB");
    return QString::number(byte) + QStringLiteral(" byte");
}

QString indirizzo_senza_query(const QUrl& url) {
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}

bool stessa_origine(const QUrl& a, const QUrl& b) {
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && porta(a) == porta(b) && porta(a) >= 0;
}

void imposta_avviso_http_in_chiaro(AvvisoHttpInChiaro avviso) {
    QMutexLocker l(&g_mutex_avviso);
    g_avviso = std::move(avviso);
}

void dimentica_avvisi_http_in_chiaro() {
    QMutexLocker l(&g_mutex_avviso);
    g_avvisati.clear();
}

void avvisa_se_in_chiaro(const QUrl& url) {
    if (!http(url)) return;
    const QString indirizzo = origine(url);
    AvvisoHttpInChiaro avviso;
    {
        QMutexLocker l(&g_mutex_avviso);
        if (!g_avviso || g_avvisati.contains(indirizzo)) return;
        g_avvisati.insert(indirizzo);
        avviso = g_avviso;
    }
    avviso(indirizzo);
}

RispostaHttp ClientHttp::post(const QUrl& url, const IntestazioniHttp&, const QByteArray&, int, const OpzioniHttp&) {
    return fallita(TipoErroreHttp::Rete, QStringLiteral("Errore di rete: invio a %1 non disponibile").arg(url.host()));
}

namespace {

// A failed request leaves a warning with the host and what went wrong (a
// status by its number alone: a careless server may echo the request in its
// reason phrase); the address's path and query never reach the line.
RispostaHttp annota(const char* metodo, const QUrl& url, RispostaHttp r) {
    qCDebug(zok_net).noquote() << metodo << url.host() << (r.ok ? QStringLiteral("ok") : QString::number(r.stato));
    if (r.ok || r.tipo == TipoErroreHttp::Annullato) return r;
    const QString host = url.host();
    const QString cosa = r.tipo == TipoErroreHttp::Stato ? QStringLiteral("%1: HTTP %2").arg(host).arg(r.stato)
                         : r.errore.contains(host)      ? r.errore
                                                        : host + QStringLiteral(": ") + r.errore;
    nota_guasto(zok_net(), "HTTP request", cosa);
    return r;
}

}  // namespace

RispostaHttp ClientHttpQt::get(const QUrl& url, const IntestazioniHttp& intestazioni, int timeout_ms,
                               const OpzioniHttp& opzioni) {
    return annota("GET", url, invia(false, url, intestazioni, {}, timeout_ms, opzioni));
}

RispostaHttp ClientHttpQt::post(const QUrl& url, const IntestazioniHttp& intestazioni, const QByteArray& corpo,
                                int timeout_ms, const OpzioniHttp& opzioni) {
    return annota("POST", url, invia(true, url, intestazioni, corpo, timeout_ms, opzioni));
}

namespace {

bool e_rinvio(int stato) { return stato == 301 || stato == 302 || stato == 303 || stato == 307 || stato == 308; }

// One exchange: the answer or why there is none. A redirect is not followed
// here: its target comes back in `rinvio` for the caller to judge. Failures
// name `host`, the host first asked, and `timeout_totale_ms`.
RispostaHttp scambia(bool post, const QUrl& url, const IntestazioniHttp& intestazioni, const QByteArray& corpo_inviato,
                     int timeout_ms, int timeout_totale_ms, qint64 limite, const QList<QSslCertificate>& autorita,
                     const QString& host, QByteArray* rinvio) {
    RispostaHttp r;
    QNetworkAccessManager rete;
    QNetworkRequest req(url);
    for (const auto& [nome, valore] : intestazioni) req.setRawHeader(nome, valore);
    // Qt does not follow redirects for us: each one is judged by the caller
    // (a credential stays with its own host), and Qt 6.4's user-verified
    // policy loses the answer after a second redirect.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (!autorita.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(autorita);
        req.setSslConfiguration(tls);
    }
    std::unique_ptr<QNetworkReply> risposta(post ? rete.post(req, corpo_inviato) : rete.get(req));
    QNetworkReply* rp = risposta.get();
    rp->setReadBufferSize(BUFFER_LETTURA);
    QString errore_tls;
    QObject::connect(rp, &QNetworkReply::sslErrors, rp, [&errore_tls](const QList<QSslError>& errori) {
        if (!errori.isEmpty() && errore_tls.isEmpty()) errore_tls = errori.first().errorString();
    });

    // The body is read as it arrives and dropped whole past the bound; a
    // redirect's own body is not kept.
    QByteArray corpo;
    bool troppo = false;
    bool di_rinvio = false;
    qint64 annunciati = -1;
    const auto supera = [&] {
        troppo = true;
        corpo = QByteArray();
        rp->abort();
    };
    QObject::connect(rp, &QNetworkReply::metaDataChanged, rp, [&] {
        const int st = rp->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        di_rinvio = e_rinvio(st) && !rp->rawHeader("Location").isEmpty();
        if (di_rinvio) return;
        const QVariant n = rp->header(QNetworkRequest::ContentLengthHeader);
        if (n.isValid()) annunciati = n.toLongLong();
        if (!troppo && annunciati > limite) supera();
    });
    QObject::connect(rp, &QNetworkReply::readyRead, rp, [&] {
        if (troppo) return;
        const QByteArray pezzo = rp->readAll();
        if (di_rinvio) return;
        if (corpo.size() + pezzo.size() > limite) {
            supera();
            return;
        }
        corpo += pezzo;
    });

    QEventLoop ciclo;
    QTimer timer;
    timer.setSingleShot(true);
    bool scaduto = false;
    QObject::connect(&timer, &QTimer::timeout, &ciclo, [&] {
        scaduto = true;
        ciclo.quit();
    });
    QObject::connect(rp, &QNetworkReply::finished, &ciclo, &QEventLoop::quit);
    // A cancelled job stops waiting for its answer.
    QTimer annullo;
    bool annullata = false;
    QObject::connect(&annullo, &QTimer::timeout, &ciclo, [&] {
        if (!lavoro_annullato()) return;
        annullata = true;
        ciclo.quit();
    });
    annullo.start(CONTROLLO_ANNULLO_MS);
    timer.start(timeout_ms);
    if (!rp->isFinished()) ciclo.exec(QEventLoop::ExcludeUserInputEvents);
    if (annullata && !rp->isFinished()) {
        rp->abort();
        return fallita(TipoErroreHttp::Annullato, QStringLiteral("Richiesta annullata"));
    }

    if (troppo) {
        const QString oltre = annunciati > limite ? QStringLiteral("%1 annunciati").arg(testo_dimensione(annunciati))
                                                  : QStringLiteral("oltre %1").arg(testo_dimensione(limite));
        return fallita(TipoErroreHttp::TroppoGrande,
                       QStringLiteral("Risposta troppo grande da %1: %2, il limite per questa richiesta è %3")
                           .arg(host, oltre, testo_dimensione(limite)));
    }
    if (scaduto && !rp->isFinished()) {
        rp->abort();
        return fallita(TipoErroreHttp::TimeOut,
                       QStringLiteral("time-out dopo %1 s").arg(timeout_totale_ms / 1000.0, 0, 'g', 3));
    }
    r.stato = rp->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.motivo = rp->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray().trimmed();
    const QNetworkReply::NetworkError e = rp->error();
    if (di_rinvio && errore_tls.isEmpty() && (e == QNetworkReply::NoError || errore_di_stato(e))) {
        *rinvio = rp->rawHeader("Location");
        return r;
    }
    const QByteArray resto = rp->readAll();
    if (corpo.size() + resto.size() > limite)
        return fallita(TipoErroreHttp::TroppoGrande,
                       QStringLiteral("Risposta troppo grande da %1: oltre %2, il limite per questa richiesta è %2")
                           .arg(host, testo_dimensione(limite)));
    corpo += resto;
    if (r.stato >= 100 && errore_tls.isEmpty() && (e == QNetworkReply::NoError || errore_di_stato(e))) {
        r.corpo = corpo;
        if (r.stato >= 200 && r.stato < 300 && e == QNetworkReply::NoError) {
            r.ok = true;
            return r;
        }
        r.tipo = TipoErroreHttp::Stato;
        r.errore = QStringLiteral("HTTP %1: %2").arg(r.stato).arg(QString::fromUtf8(r.motivo));
        return r;
    }
    // Our own words: Qt's text may name the address, and with it a login.
    if (e == QNetworkReply::SslHandshakeFailedError || !errore_tls.isEmpty())
        return fallita(TipoErroreHttp::Tls,
                       errore_tls.isEmpty()
                           ? QStringLiteral("Connessione sicura con %1 non riuscita").arg(host)
                           : QStringLiteral("Connessione sicura con %1 rifiutata: %2").arg(host, errore_tls));
    if (r.stato >= 100) {
        const QString ricevuti = annunciati >= 0 ? QStringLiteral("%1 di %2 annunciati")
                                                       .arg(testo_dimensione(corpo.size()), testo_dimensione(annunciati))
                                                 : testo_dimensione(corpo.size());
        return fallita(TipoErroreHttp::Incompleta,
                       QStringLiteral("Risposta incompleta da %1: la connessione si è interrotta dopo %2").arg(host, ricevuti));
    }
    switch (e) {
    case QNetworkReply::ConnectionRefusedError:
        return fallita(TipoErroreHttp::Rete, QStringLiteral("Errore di rete: connessione a %1 rifiutata").arg(host));
    case QNetworkReply::HostNotFoundError:
        return fallita(TipoErroreHttp::Rete, QStringLiteral("Errore di rete: host %1 non trovato").arg(host));
    case QNetworkReply::RemoteHostClosedError:
        return fallita(TipoErroreHttp::Rete, QStringLiteral("Errore di rete: %1 ha chiuso la connessione").arg(host));
    default:
        return fallita(TipoErroreHttp::Rete, QStringLiteral("Errore di rete: connessione a %1 non riuscita").arg(host));
    }
}

}  // namespace

RispostaHttp ClientHttpQt::invia(bool post, const QUrl& url, const IntestazioniHttp& intestazioni,
                                 const QByteArray& corpo_inviato, int timeout_ms, const OpzioniHttp& opz) {
    const QString host = url.host();
    const qint64 limite = std::max<qint64>(0, opz.limite_byte);
    segnala_se_thread_ui(host);
    if (lavoro_annullato()) return fallita(TipoErroreHttp::Annullato, QStringLiteral("Richiesta annullata"));
    try {
        if (opz.credenziali) avvisa_se_in_chiaro(url);
        // One time-out for the request and every redirect it follows.
        QElapsedTimer orologio;
        orologio.start();
        QUrl attuale = url;
        bool metodo_post = post;
        QByteArray corpo = corpo_inviato;
        IntestazioniHttp intest = intestazioni;
        for (int seguiti = 0;; ++seguiti) {
            const int rimasti = int(std::max<qint64>(1, timeout_ms - orologio.elapsed()));
            QByteArray rinvio;
            const RispostaHttp r = scambia(metodo_post, attuale, intest, corpo, rimasti, timeout_ms, limite,
                                           m_autorita, host, &rinvio);
            if (rinvio.isEmpty()) return r;
            const QUrl nuovo = attuale.resolved(QUrl(QString::fromUtf8(rinvio)));
            if (!nuovo.isValid() || nuovo.host().isEmpty() || !(https(nuovo) || http(nuovo)))
                return fallita(TipoErroreHttp::Rinvio,
                               QStringLiteral("%1 ha rinviato la richiesta a un indirizzo che non si può seguire, %2")
                                   .arg(host, indirizzo_senza_query(nuovo)));
            const bool consentito = opz.credenziali ? stessa_origine(url, nuovo)
                                                    : (https(nuovo) || (http(nuovo) && !https(attuale)));
            if (!consentito)
                return fallita(TipoErroreHttp::Rinvio,
                               opz.credenziali
                                   ? QStringLiteral("%1 ha rinviato la richiesta a un altro indirizzo, %2: la "
                                                    "richiesta porta le credenziali e non lo segue")
                                         .arg(host, indirizzo_senza_query(nuovo))
                                   : QStringLiteral("%1 ha rinviato la richiesta a un indirizzo non cifrato, %2: "
                                                    "rinvio non seguito")
                                         .arg(host, indirizzo_senza_query(nuovo)));
            if (seguiti >= MAX_RINVII)
                return fallita(TipoErroreHttp::Rinvio,
                               QStringLiteral("%1 rinvia la richiesta più di %2 volte").arg(host).arg(MAX_RINVII));
            // 307 and 308 repeat the request as it was; the others go on as a GET.
            if (metodo_post && r.stato != 307 && r.stato != 308) {
                metodo_post = false;
                corpo.clear();
                intest.removeIf([](const QPair<QByteArray, QByteArray>& h) {
                    return h.first.compare("Content-Type", Qt::CaseInsensitive) == 0 ||
                           h.first.compare("Content-Length", Qt::CaseInsensitive) == 0;
                });
            }
            attuale = nuovo;
        }
    } catch (...) {
        return fallita(TipoErroreHttp::Rete, QStringLiteral("Errore di rete: connessione a %1 non riuscita").arg(host));
    }
}

ClientHttp& client_http_predefinito() {
    static ClientHttpQt client;
    return client;
}

}  // namespace zok
