#include "net/lookup_xml.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

namespace zok::lookup_xml {

QString decodifica_entita(const QString& testo) {
    if (!testo.contains(QLatin1Char('&'))) return testo;
    static const QHash<QString, QString> nomi = {
        {QStringLiteral("amp"), QStringLiteral("&")},   {QStringLiteral("lt"), QStringLiteral("<")},
        {QStringLiteral("gt"), QStringLiteral(">")},    {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("apos"), QStringLiteral("'")},
    };
    QString out;
    out.reserve(testo.size());
    qsizetype i = 0;
    while (i < testo.size()) {
        const QChar c = testo[i];
        const qsizetype fine = c == QLatin1Char('&') ? testo.indexOf(QLatin1Char(';'), i + 1) : -1;
        if (fine < 0 || fine - i > 12) {
            out += c;
            ++i;
            continue;
        }
        const QString nome = testo.mid(i + 1, fine - i - 1);
        QString sostituto;
        if (nome.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            const uint cp = (nome.size() > 1 && (nome[1] == QLatin1Char('x') || nome[1] == QLatin1Char('X')))
                                ? nome.mid(2).toUInt(&ok, 16)
                                : nome.mid(1).toUInt(&ok, 10);
            if (ok && cp > 0 && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF)) {
                const char32_t u = char32_t(cp);
                sostituto = QString::fromUcs4(&u, 1);
            }
        } else {
            sostituto = nomi.value(nome);
        }
        if (sostituto.isEmpty()) {
            out += c;
            ++i;
            continue;
        }
        out += sostituto;
        i = fine + 1;
    }
    return out;
}

QString valore_tag(const QString& corpo, const QString& tag, bool ignora_maiuscole) {
    const QString t = QRegularExpression::escape(tag);
    QRegularExpression re(QStringLiteral("<%1(?:\\s[^>]*)?>([^<]*)</%1\\s*>").arg(t),
                          ignora_maiuscole ? QRegularExpression::CaseInsensitiveOption
                                           : QRegularExpression::NoPatternOption);
    const QRegularExpressionMatch m = re.match(corpo);
    if (!m.hasMatch()) return {};
    return decodifica_entita(m.captured(1).trimmed()).trimmed();
}

QUrl url_con_query(const QString& base, const QList<QPair<QString, QString>>& parametri) {
    QByteArray query;
    for (const auto& [nome, valore] : parametri) {
        if (!query.isEmpty()) query += '&';
        query += QUrl::toPercentEncoding(nome) + '=' + QUrl::toPercentEncoding(valore);
    }
    QUrl url(base);
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

QString maschera(QString testo, const QStringList& segreti) {
    for (const QString& s : segreti) {
        if (s.isEmpty()) continue;
        testo.replace(s, QStringLiteral("***"));
        const QString codificato = QString::fromLatin1(QUrl::toPercentEncoding(s));
        if (codificato != s) testo.replace(codificato, QStringLiteral("***"));
    }
    return testo;
}

EsitoGet esegui_get(ClientHttp& http, const QUrl& url, const QByteArray& user_agent, int timeout_ms,
                    const QStringList& segreti, const QString& radice) {
    EsitoGet e;
    const RispostaHttp r = http.get(url, {{QByteArrayLiteral("User-Agent"), user_agent}}, timeout_ms,
                                    OpzioniHttp{true, LIMITE_RISPOSTA_SERVIZIO});
    if (r.ok) {
        e.corpo = QString::fromUtf8(r.corpo);
        // An answer cut short (a connection closed without a length) would
        // read as a nearly empty record.
        if (!radice.isEmpty() && e.corpo.contains(QLatin1Char('<') + radice, Qt::CaseInsensitive) &&
            !e.corpo.contains(QStringLiteral("</") + radice, Qt::CaseInsensitive)) {
            e.corpo.clear();
            e.errore = QStringLiteral("Risposta incompleta da %1: la risposta si interrompe prima della fine "
                                      "(%2 ricevuti)")
                           .arg(url.host(), testo_dimensione(r.corpo.size()));
        }
        return e;
    }
    QString testo;
    if (r.stato != 0) {
        QString corpo = QString::fromUtf8(r.corpo).trimmed();
        if (corpo.size() > 500) corpo = corpo.left(500) + QStringLiteral("…");
        testo = QStringLiteral("HTTP %1: %2").arg(r.stato).arg(corpo);
    } else if (r.tipo == TipoErroreHttp::TimeOut) {
        testo = QStringLiteral("Nessuna risposta da %1: %2").arg(url.host(), r.errore);
    } else if (r.tipo == TipoErroreHttp::Tls || r.tipo == TipoErroreHttp::Incompleta ||
               r.tipo == TipoErroreHttp::TroppoGrande || r.tipo == TipoErroreHttp::Rinvio) {
        testo = r.errore;
    } else {
        testo = QStringLiteral("Errore di rete: connessione a %1 non riuscita").arg(url.host());
    }
    e.errore = maschera(testo, segreti);
    return e;
}

}  // namespace zok::lookup_xml
