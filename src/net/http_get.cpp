#include "net/http_get.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QSslError>
#include <QThread>
#include <QTimer>
#include <memory>
#include <mutex>

#include "utils/lavori.h"

namespace zok {

namespace {

Q_LOGGING_CATEGORY(lcRete, "zok.net")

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
    qCWarning(lcRete).noquote() << QStringLiteral("HTTP request to %1 made on the UI thread").arg(host);
    std::function<void(const QString&)> s;
    {
        std::lock_guard<std::mutex> l(g_mutex_sentinella);
        s = g_sentinella;
    }
    if (s) s(host);
}

}  // namespace

std::function<void(const QString& host)> imposta_sentinella_thread_ui(
    std::function<void(const QString& host)> sentinella) {
    std::lock_guard<std::mutex> l(g_mutex_sentinella);
    std::swap(g_sentinella, sentinella);
    return sentinella;
}

RispostaHttp ClientHttp::post(const QUrl& url, const IntestazioniHttp&, const QByteArray&, int) {
    RispostaHttp r;
    r.tipo = TipoErroreHttp::Rete;
    r.errore = QStringLiteral("Errore di rete: invio a %1 non disponibile").arg(url.host());
    return r;
}

RispostaHttp ClientHttpQt::get(const QUrl& url, const IntestazioniHttp& intestazioni, int timeout_ms) {
    return invia(false, url, intestazioni, {}, timeout_ms);
}

RispostaHttp ClientHttpQt::post(const QUrl& url, const IntestazioniHttp& intestazioni, const QByteArray& corpo,
                                int timeout_ms) {
    return invia(true, url, intestazioni, corpo, timeout_ms);
}

RispostaHttp ClientHttpQt::invia(bool post, const QUrl& url, const IntestazioniHttp& intestazioni,
                                 const QByteArray& corpo, int timeout_ms) {
    RispostaHttp r;
    const QString host = url.host();
    segnala_se_thread_ui(host);
    if (lavoro_annullato()) {
        r.tipo = TipoErroreHttp::Annullato;
        r.errore = QStringLiteral("Richiesta annullata");
        return r;
    }
    try {
        QNetworkAccessManager rete;
        QNetworkRequest req(url);
        for (const auto& [nome, valore] : intestazioni) req.setRawHeader(nome, valore);
        req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        if (!m_autorita.isEmpty()) {
            QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
            tls.addCaCertificates(m_autorita);
            req.setSslConfiguration(tls);
        }
        std::unique_ptr<QNetworkReply> risposta(post ? rete.post(req, corpo) : rete.get(req));
        QString errore_tls;
        QObject::connect(risposta.get(), &QNetworkReply::sslErrors, risposta.get(),
                         [&errore_tls](const QList<QSslError>& errori) {
                             if (!errori.isEmpty() && errore_tls.isEmpty()) errore_tls = errori.first().errorString();
                         });
        QEventLoop ciclo;
        QTimer timer;
        timer.setSingleShot(true);
        bool scaduto = false;
        QObject::connect(&timer, &QTimer::timeout, &ciclo, [&] {
            scaduto = true;
            ciclo.quit();
        });
        QObject::connect(risposta.get(), &QNetworkReply::finished, &ciclo, &QEventLoop::quit);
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
        if (!risposta->isFinished()) ciclo.exec(QEventLoop::ExcludeUserInputEvents);
        if (annullata && !risposta->isFinished()) {
            risposta->abort();
            r.tipo = TipoErroreHttp::Annullato;
            r.errore = QStringLiteral("Richiesta annullata");
            return r;
        }
        if (scaduto && !risposta->isFinished()) {
            risposta->abort();
            r.tipo = TipoErroreHttp::TimeOut;
            r.errore = QStringLiteral("time-out dopo %1 s").arg(timeout_ms / 1000.0, 0, 'g', 3);
            return r;
        }
        r.stato = risposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        r.motivo = risposta->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray().trimmed();
        r.corpo = risposta->readAll();
        const QNetworkReply::NetworkError e = risposta->error();
        const bool errore_http = (e >= QNetworkReply::ContentAccessDenied && e <= QNetworkReply::UnknownContentError) ||
                                 (e >= QNetworkReply::InternalServerError && e <= QNetworkReply::UnknownServerError);
        if (r.stato != 0 && (e == QNetworkReply::NoError || errore_http)) {
            if (r.stato >= 200 && r.stato < 300 && e == QNetworkReply::NoError) {
                r.ok = true;
                return r;
            }
            r.tipo = TipoErroreHttp::Stato;
            r.errore = QStringLiteral("HTTP %1: %2").arg(r.stato).arg(QString::fromUtf8(r.motivo));
            return r;
        }
        // Our own words: Qt's text may name the address, and with it a login.
        r.stato = 0;
        r.corpo.clear();
        r.motivo.clear();
        if (e == QNetworkReply::SslHandshakeFailedError || !errore_tls.isEmpty()) {
            r.tipo = TipoErroreHttp::Tls;
            r.errore = errore_tls.isEmpty()
                           ? QStringLiteral("Connessione sicura con %1 non riuscita").arg(host)
                           : QStringLiteral("Connessione sicura con %1 rifiutata: %2").arg(host, errore_tls);
            return r;
        }
        r.tipo = TipoErroreHttp::Rete;
        switch (e) {
        case QNetworkReply::ConnectionRefusedError:
            r.errore = QStringLiteral("Errore di rete: connessione a %1 rifiutata").arg(host);
            break;
        case QNetworkReply::HostNotFoundError:
            r.errore = QStringLiteral("Errore di rete: host %1 non trovato").arg(host);
            break;
        case QNetworkReply::RemoteHostClosedError:
            r.errore = QStringLiteral("Errore di rete: %1 ha chiuso la connessione").arg(host);
            break;
        default:
            r.errore = QStringLiteral("Errore di rete: connessione a %1 non riuscita").arg(host);
        }
    } catch (const std::exception&) {
        r = RispostaHttp{};
        r.tipo = TipoErroreHttp::Rete;
        r.errore = QStringLiteral("Errore di rete: connessione a %1 non riuscita").arg(host);
    } catch (...) {
        r = RispostaHttp{};
        r.tipo = TipoErroreHttp::Rete;
        r.errore = QStringLiteral("Errore di rete: connessione a %1 non riuscita").arg(host);
    }
    return r;
}

ClientHttp& client_http_predefinito() {
    static ClientHttpQt client;
    return client;
}

}  // namespace zok
