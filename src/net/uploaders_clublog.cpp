#include "net/uploaders_clublog.h"

#include "net/uploaders_cloudlog.h"

namespace zok {

ClublogUploader::ClublogUploader(const QString& e, const QString& p, const QString& c, const QString& k,
                                 const QString& b, ClientHttp* http)
    : email(e.trimmed()), password(p.trimmed()), callsign(c.trimmed().toUpper()), api_key(k.trimmed()),
      base(base_servizio(b, ServizioOnline::ClubLog)), m_http(http ? http : &client_http_predefinito()) {}

QByteArray ClublogUploader::corpo_realtime(const QsoRecord& qso) const {
    return uploaders::corpo_form({{QStringLiteral("email"), email},
                                  {QStringLiteral("password"), password},
                                  {QStringLiteral("callsign"), callsign},
                                  {QStringLiteral("adif"), CloudlogUploader::_qso_to_adif_string(qso)},
                                  {QStringLiteral("api"), api_key}});
}

std::optional<QByteArray> ClublogUploader::corpo_bulk(const QString& adif_text, const QString& filename,
                                                      QString* errore) const {
    return uploaders::corpo_multipart(BOUNDARY,
                                      {{QStringLiteral("email"), email},
                                       {QStringLiteral("password"), password},
                                       {QStringLiteral("callsign"), callsign},
                                       {QStringLiteral("api"), api_key}},
                                      QStringLiteral("file"), filename, adif_text.toUtf8(), errore);
}

UploadResult ClublogUploader::upload_qso_realtime(const QsoRecord& qso) {
    const QUrl url(REALTIME_URL());
    const RispostaHttp r = m_http->post(
        url, {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/x-www-form-urlencoded")}},
        corpo_realtime(qso), timeout(TIMEOUT_REALTIME_MS));
    UploadResult u;
    if (r.ok) {
        const QString testo = uploaders::testo_utf8(r.corpo).trimmed();
        const QString alto = testo.toUpper();
        if (alto.contains(QLatin1String("QSO DUPLICATE"))) {
            u.ok = u.dup = true;
        } else if (alto.contains(QLatin1String("QSO OK")) || alto.contains(QLatin1String("QSO MODIFIED"))) {
            u.ok = true;
        }
        u.msg = testo.isEmpty() ? QStringLiteral("Risposta non riconosciuta") : uploaders::estratto(testo, segreti());
        return u;
    }
    if (r.tipo == TipoErroreHttp::Stato)
        u.msg = QStringLiteral("HTTP %1: %2").arg(r.stato).arg(uploaders::estratto(uploaders::testo_utf8(r.corpo), segreti()));
    else
        u.msg = uploaders::descrizione_fallimento(r, url, segreti());
    return u;
}

EsitoServizio ClublogUploader::upload_bulk_adif(const QString& adif_text, const QString& filename) {
    QString errore;
    const std::optional<QByteArray> corpo = corpo_bulk(adif_text, filename, &errore);
    if (!corpo) return {false, errore};
    const QUrl url(PUTLOGS_URL());
    const RispostaHttp r =
        m_http->post(url, {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("multipart/form-data; boundary=") + BOUNDARY}},
                     *corpo, timeout(TIMEOUT_BULK_MS));
    if (r.ok) {
        const QString testo = uploaders::testo_utf8(r.corpo).trimmed();
        return {true, testo.isEmpty() ? QStringLiteral("Upload completato (nessun messaggio dal server).")
                                      : uploaders::estratto(testo, segreti())};
    }
    if (r.tipo == TipoErroreHttp::Stato)
        return {false, QStringLiteral("HTTP %1: %2")
                           .arg(r.stato)
                           .arg(uploaders::estratto(uploaders::testo_utf8(r.corpo), segreti()))};
    return {false, uploaders::descrizione_fallimento(r, url, segreti())};
}

}  // namespace zok
