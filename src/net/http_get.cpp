#include "net/http_get.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <memory>

namespace zok {

RispostaHttp ClientHttpQt::get(const QUrl& url, const QList<QPair<QByteArray, QByteArray>>& intestazioni,
                               int timeout_ms) {
    RispostaHttp r;
    try {
        QNetworkAccessManager rete;
        QNetworkRequest req(url);
        for (const auto& [nome, valore] : intestazioni) req.setRawHeader(nome, valore);
        req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        std::unique_ptr<QNetworkReply> risposta(rete.get(req));
        QEventLoop ciclo;
        QTimer timer;
        timer.setSingleShot(true);
        bool scaduto = false;
        QObject::connect(&timer, &QTimer::timeout, &ciclo, [&] {
            scaduto = true;
            ciclo.quit();
        });
        QObject::connect(risposta.get(), &QNetworkReply::finished, &ciclo, &QEventLoop::quit);
        timer.start(timeout_ms);
        if (!risposta->isFinished()) ciclo.exec(QEventLoop::ExcludeUserInputEvents);
        if (scaduto && !risposta->isFinished()) {
            risposta->abort();
            r.errore = QStringLiteral("time-out dopo %1 s").arg(timeout_ms / 1000.0, 0, 'g', 3);
            return r;
        }
        r.stato = risposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        r.corpo = risposta->readAll();
        if (risposta->error() == QNetworkReply::NoError && r.stato >= 200 && r.stato < 300) {
            r.ok = true;
            return r;
        }
        if (r.stato != 0) {
            const QString motivo =
                risposta->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().trimmed();
            r.errore = QStringLiteral("HTTP %1: %2").arg(r.stato).arg(motivo);
        } else {
            // Qt's text may name the address; keep only the host.
            QString testo = risposta->errorString();
            testo.replace(url.toString(), url.host());
            testo.replace(url.toString(QUrl::FullyEncoded), url.host());
            r.errore = testo.isEmpty() ? QStringLiteral("errore di rete") : testo;
        }
    } catch (const std::exception& e) {
        r = RispostaHttp{};
        r.errore = QString::fromUtf8(e.what());
    } catch (...) {
        r = RispostaHttp{};
        r.errore = QStringLiteral("errore di rete");
    }
    return r;
}

ClientHttp& client_http_predefinito() {
    static ClientHttpQt client;
    return client;
}

}  // namespace zok
