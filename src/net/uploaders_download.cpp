#include "net/uploaders_download.h"

#include <QRegularExpression>

namespace zok {

namespace {

EsitoDownload fallito(const QString& msg) { return {false, QString(), msg}; }

QString errore_stato(const RispostaHttp& r) {
    return QStringLiteral("HTTP %1: %2").arg(r.stato).arg(QString::fromUtf8(r.motivo));
}

}  // namespace

LotwDownloader::LotwDownloader(const QString& u, const QString& p, const QString& b, ClientHttp* http)
    : username(u.trimmed()), password(p.trimmed()), base(base_servizio(b, ServizioOnline::Lotw)),
      m_http(http ? http : &client_http_predefinito()) {}

QUrl LotwDownloader::url_download(const QString& qsl_since, const QString& owncall, bool qsl_detail,
                                  const QString& startdate, const QString& enddate) const {
    QList<QPair<QString, QString>> q{{QStringLiteral("login"), username},
                                     {QStringLiteral("password"), password},
                                     {QStringLiteral("qso_query"), QStringLiteral("1")}};
    if (qsl_detail) q.append({QStringLiteral("qso_qsldetail"), QStringLiteral("yes")});
    if (!qsl_since.trimmed().isEmpty()) q.append({QStringLiteral("qso_qslsince"), qsl_since.trimmed()});
    if (!startdate.trimmed().isEmpty()) q.append({QStringLiteral("qso_startdate"), startdate.trimmed()});
    if (!enddate.trimmed().isEmpty()) q.append({QStringLiteral("qso_enddate"), enddate.trimmed()});
    if (!owncall.trimmed().isEmpty()) q.append({QStringLiteral("qso_owncall"), owncall.trimmed().toUpper()});
    return uploaders::url_con_query_form(URL(), q);
}

EsitoDownload LotwDownloader::download(const QString& qsl_since, const QString& owncall, bool qsl_detail,
                                       const QString& startdate, const QString& enddate) {
    const QStringList segreti{password, username};
    const QUrl url = url_download(qsl_since, owncall, qsl_detail, startdate, enddate);
    const RispostaHttp r = m_http->get(url, {{QByteArrayLiteral("User-Agent"), uploaders::USER_AGENT}},
                                       timeout_prova_ms > 0 ? timeout_prova_ms : TIMEOUT_MS,
                                       OpzioniHttp{true, limite_prova > 0 ? limite_prova : LIMITE_RISPOSTA_LOG});
    if (r.tipo == TipoErroreHttp::Stato) return fallito(errore_stato(r));
    if (!r.ok) return fallito(uploaders::descrizione_fallimento(r, url, segreti));
    const QString testo = uploaders::testo_utf8(r.corpo);
    const QString basso = testo.toLower();
    const bool eoh = basso.contains(QLatin1String("<eoh>"));
    if (basso.contains(QLatin1String("incorrect username or password")) ||
        (basso.contains(QLatin1String("<!-- error")) && !eoh))
        return fallito(QStringLiteral("Credenziali LoTW non valide o account bloccato."));
    if (!eoh && !basso.contains(QLatin1String("<eor>")))
        return fallito(uploaders::maschera_segreti(QStringLiteral("Risposta inattesa da LoTW:\n") + testo.left(300),
                                                   segreti));
    static const QRegularExpression ultimo(QStringLiteral("<APP_LoTW_LASTQSL:\\d+(?::[^>]*)?>\\s*(\\d{4}-\\d{2}-\\d{2})"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = ultimo.match(testo);
    if (m.hasMatch()) last_qsl = m.captured(1);
    return {true, testo, QStringLiteral("OK")};
}

EqslDownloader::EqslDownloader(const QString& u, const QString& p, const QString& nick, const QString& b,
                               ClientHttp* http)
    : AccessoEqsl(u, p, nick, b, http) {}

QUrl EqslDownloader::url_inbox(const QString& rcvd_since) const {
    QList<QPair<QString, QString>> q{{QStringLiteral("UserName"), username}, {QStringLiteral("Password"), password}};
    if (!qth_nickname.isEmpty()) q.append({QStringLiteral("QTHNickname"), qth_nickname});
    if (!rcvd_since.trimmed().isEmpty()) q.append({QStringLiteral("RcvdSince"), rcvd_since.trimmed()});
    return uploaders::url_con_query_form(INBOX_URL(), q);
}

QString EqslDownloader::link_adif(const QString& pagina) const {
    static const QRegularExpression adi(QStringLiteral("<a\\s+[^>]*?href\\s*=\\s*\"([^\"]*\\.adi)\""),
                                        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression txt(QStringLiteral("<a\\s+[^>]*?href\\s*=\\s*\"([^\"]*\\.txt)\""),
                                        QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatch m = adi.match(pagina);
    if (!m.hasMatch()) m = txt.match(pagina);
    if (!m.hasMatch()) return {};
    const QString link = m.captured(1);
    if (link.startsWith(QLatin1String("http"), Qt::CaseInsensitive)) return link;
    if (link.startsWith(QLatin1Char('/'))) return BASE_URL() + link;
    return BASE_URL() + QStringLiteral("/qslcard/") + link;
}

EsitoDownload EqslDownloader::download(const QString& rcvd_since) {
    const QStringList segreti{password, username};
    const IntestazioniHttp ua{{QByteArrayLiteral("User-Agent"), uploaders::USER_AGENT}};
    const QUrl url = url_inbox(rcvd_since);
    const RispostaHttp r = m_http->get(url, ua, timeout_prova_ms > 0 ? timeout_prova_ms : TIMEOUT_INBOX_MS,
                                       OpzioniHttp{true, LIMITE_RISPOSTA_SERVIZIO});
    if (r.tipo == TipoErroreHttp::Stato) return fallito(errore_stato(r));
    if (!r.ok) return fallito(uploaders::descrizione_fallimento(r, url, segreti));
    const QString pagina = uploaders::testo_utf8(r.corpo);
    const QString basso = pagina.toLower();
    if (basso.contains(QLatin1String("login")) && !basso.contains(QLatin1String("adif log file has been built"))) {
        static const QRegularExpression errore(QStringLiteral("error[^<.]{0,120}"),
                                               QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = errore.match(uploaders::pulisci_html(pagina));
        if (m.hasMatch() && !m.captured(0).trimmed().isEmpty())
            return fallito(uploaders::maschera_segreti(m.captured(0).trimmed(), segreti));
        return fallito(QStringLiteral("Credenziali non valide o sessione scaduta."));
    }
    const QString link = link_adif(pagina);
    if (link.isEmpty()) {
        if (basso.contains(QLatin1String("no qso found"))) return {true, QString(), QStringLiteral("NO_QSO")};
        return fallito(uploaders::maschera_segreti(
            QStringLiteral("Link al file ADIF non trovato nella risposta eQSL.\n") +
                uploaders::pulisci_html(pagina).left(300),
            segreti));
    }
    const QUrl url_file(link);
    // The file's address carries no login of ours.
    const RispostaHttp f =
        m_http->get(url_file, ua, timeout_prova_ms > 0 ? timeout_prova_ms : TIMEOUT_FILE_MS,
                    OpzioniHttp{false, limite_prova > 0 ? limite_prova : LIMITE_RISPOSTA_LOG});
    if (f.tipo == TipoErroreHttp::Stato) return fallito(errore_stato(f));
    if (!f.ok) return fallito(uploaders::descrizione_fallimento(f, url_file, segreti));
    const QString testo = uploaders::testo_utf8(f.corpo);
    if (!testo.toLower().contains(QLatin1String("<eor>")))
        return fallito(
            uploaders::maschera_segreti(QStringLiteral("File scaricato non sembra ADIF valido:\n") + testo.left(200),
                                        segreti));
    return {true, testo, QStringLiteral("OK")};
}

}  // namespace zok
