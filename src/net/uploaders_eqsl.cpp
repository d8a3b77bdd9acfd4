#include "net/uploaders_eqsl.h"

#include <QRegularExpression>

namespace zok {

EqslUploader::EqslUploader(const QString& u, const QString& p, const QString& nick, const QString& b,
                           ClientHttp* http)
    : AccessoEqsl(u, p, nick, b, http) {}

std::optional<QByteArray> EqslUploader::corpo(const QString& adif_text, QString* errore) const {
    QList<uploaders::ParteMultipart> parti{{QStringLiteral("EQSL_USER"), username},
                                           {QStringLiteral("EQSL_PSWD"), password}};
    if (!qth_nickname.isEmpty()) parti.append({QStringLiteral("QTHNickname"), qth_nickname});
    return uploaders::corpo_multipart(BOUNDARY, parti, QStringLiteral("Filename"), uploaders::NOME_FILE_ADIF,
                                      adif_text.toUtf8(), errore);
}

EsitoImportEqsl EqslUploader::leggi_risposta(const QString& pagina) {
    const QString pulito = uploaders::pulisci_html(pagina);
    EsitoImportEqsl e;
    static const QRegularExpression risultato(
        QStringLiteral("Result:\\s*(\\d+)\\s*out\\s*of\\s*(\\d+)\\s*records?\\s*added"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = risultato.match(pulito);
    if (m.hasMatch()) {
        bool ok1 = false, ok2 = false;
        const int a = m.captured(1).toInt(&ok1);
        const int t = m.captured(2).toInt(&ok2);
        if (ok1 && ok2) {
            e.added = a;
            e.total = t;
        }
    }
    static const QRegularExpression errore(QStringLiteral("Error[^.]*\\."), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression bad(QStringLiteral("Bad [A-Za-z/_]+:?[^.]*\\."),
                                        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression cautela(QStringLiteral("Caution:[^.]*\\."),
                                            QRegularExpression::CaseInsensitiveOption);
    auto tutte = [&pulito](const QRegularExpression& re) {
        QStringList out;
        for (auto it = re.globalMatch(pulito); it.hasNext();) out << it.next().captured(0).trimmed();
        return out;
    };
    const QStringList errori = tutte(errore);
    const QStringList bads = tutte(bad);
    if (e.added)
        e.ok = *e.added > 0 || *e.total == 0;
    else
        e.ok = errori.isEmpty() && bads.isEmpty();
    QStringList righe;
    if (e.added) righe << QStringLiteral("Result: %1 out of %2 records added").arg(*e.added).arg(*e.total);
    for (const QString& c : tutte(cautela)) righe << c + QStringLiteral("  (non bloccante)");
    righe << errori << bads;
    e.msg = righe.isEmpty() ? pulito.left(400) : righe.join(QLatin1Char('\n'));
    return e;
}

EsitoImportEqsl EqslUploader::upload_adif(const QString& adif_text) {
    const QStringList segreti{password, username};
    QString errore;
    const std::optional<QByteArray> body = corpo(adif_text, &errore);
    if (!body) return {false, errore, std::nullopt, std::nullopt};
    const QUrl url(URL());
    const RispostaHttp r = m_http->post(
        url, {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("multipart/form-data; boundary=") + BOUNDARY}},
        *body, timeout_prova_ms > 0 ? timeout_prova_ms : TIMEOUT_MS);
    if (r.ok) {
        EsitoImportEqsl e = leggi_risposta(uploaders::testo_utf8(r.corpo));
        e.msg = uploaders::maschera_segreti(e.msg, segreti);
        return e;
    }
    QString msg = r.tipo == TipoErroreHttp::Stato
                      ? QStringLiteral("HTTP %1: %2").arg(r.stato).arg(uploaders::testo_utf8(r.corpo))
                      : uploaders::descrizione_fallimento(r, url, segreti);
    return {false, uploaders::maschera_segreti(msg, segreti), std::nullopt, std::nullopt};
}

}  // namespace zok
