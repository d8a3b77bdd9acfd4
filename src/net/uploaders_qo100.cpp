#include "net/uploaders_qo100.h"

#include <nlohmann/json.hpp>

namespace zok {

QO100Uploader::QO100Uploader(const QString& k, const QString& call, const QString& grid, const QString& b,
                             ClientHttp* http)
    : api_key(k.trimmed()), station_callsign(call.trimmed().toUpper()), my_gridsquare(grid.trimmed().toUpper()),
      base(base_servizio(b, ServizioOnline::Qo100)), m_http(http ? http : &client_http_predefinito()) {}

QString QO100Uploader::motivi_qo100(const QByteArray& corpo) {
    try {
        const auto j = nlohmann::json::parse(corpo.constData(), corpo.constData() + corpo.size());
        if (!j.is_object()) return {};
        const auto it = j.find("errors");
        if (it == j.end()) return {};
        QStringList voci;
        const auto voce = [&voci](const nlohmann::json& v) {
            const QString t = v.is_string() ? QString::fromStdString(v.get<std::string>())
                                            : QString::fromStdString(v.dump(-1, ' ', false,
                                                                            nlohmann::json::error_handler_t::replace));
            if (!t.trimmed().isEmpty()) voci << t.trimmed();
        };
        if (it->is_array() || it->is_object())
            for (const auto& v : *it) voce(v);
        else
            voce(*it);
        return voci.join(QStringLiteral("; "));
    } catch (const std::exception&) {
        return {};
    }
}

QsoList QO100Uploader::_filtra_qo100(const QsoList& qsos) {
    static const CampoId SAT = campi::id(u"sat_name");
    static const CampoId PROP = campi::id(u"prop_mode");
    QsoList out;
    for (const QsoPtr& q : qsos) {
        if (!q) continue;
        const QStringView sat = q->vista(SAT);
        const bool nome = sat.contains(QLatin1String("QO-100"), Qt::CaseInsensitive) ||
                          sat.contains(QLatin1String("QO100"), Qt::CaseInsensitive);
        if (nome || q->vista(PROP).compare(QLatin1String("SAT"), Qt::CaseInsensitive) == 0) out << q;
    }
    return out;
}

QByteArray QO100Uploader::corpo(const QsoRecord& q) const {
    nlohmann::ordered_json j;
    auto s = [](const QString& v) { return v.toStdString(); };
    j["QSO_DATE"] = s(q.get(u"qso_date").trimmed());
    j["TIME_ON"] = s(q.get(u"time_on").trimmed());
    j["STATION_CALLSIGN"] = s(station_callsign);
    j["CALL"] = s(q.get(u"call").toUpper().trimmed());
    j["MODE"] = s(q.get(u"mode").toUpper().trimmed());
    j["BAND"] = s(q.get(u"band").toLower().trimmed());
    const QString sat = q.get(u"sat_name").toUpper().trimmed();
    j["SAT_NAME"] = s(sat.isEmpty() ? QStringLiteral("QO-100") : sat);
    j["PROP_MODE"] = "SAT";
    const QString submode = q.get(u"submode").toUpper().trimmed();
    if (!submode.isEmpty()) j["SUBMODE"] = s(submode);
    const QString grid = q.get(u"gridsquare").toUpper().trimmed();
    if (!grid.isEmpty()) {
        j["VUCC_GRIDS"] = s(grid);
        j["GRIDSQUARE"] = s(grid);
    }
    if (!my_gridsquare.isEmpty()) {
        j["MY_GRIDSQUARE"] = s(my_gridsquare);
        j["MY_VUCC_GRIDS"] = s(my_gridsquare);
    }
    for (const auto& [campo, chiave] : {std::pair{u"rst_sent", "RST_SENT"}, std::pair{u"rst_rcvd", "RST_RCVD"},
                                        std::pair{u"comment", "COMMENT"}}) {
        const QString v = q.get(campo).trimmed();
        if (!v.isEmpty()) j[chiave] = s(v);
    }
    return QByteArray::fromStdString(j.dump(-1, ' ', true, nlohmann::ordered_json::error_handler_t::replace));
}

EsitoServizio QO100Uploader::upload_qso(const QsoRecord& qso) {
    const QStringList segreti{api_key};
    if (api_key.contains(QLatin1Char('\r')) || api_key.contains(QLatin1Char('\n')))
        return {false, QStringLiteral("La API key di QO-100 DX Club contiene un a capo e non può essere inviata.")};
    const QUrl url(URL());
    const RispostaHttp r = m_http->post(url,
                                        {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")},
                                         {QByteArrayLiteral("X-API-Key"), api_key.toUtf8()},
                                         {QByteArrayLiteral("User-Agent"), uploaders::USER_AGENT}},
                                        corpo(qso), timeout_prova_ms > 0 ? timeout_prova_ms : TIMEOUT_MS);
    if (r.ok) {
        const QString t = uploaders::testo_utf8(r.corpo).trimmed();
        return {true, t.isEmpty() ? QStringLiteral("HTTP %1 OK").arg(r.stato) : uploaders::estratto(t, segreti)};
    }
    if (r.tipo == TipoErroreHttp::Stato) {
        // The service names its reasons in an "errors" list; any other body stands as it is.
        QString motivo = motivi_qo100(r.corpo);
        if (motivo.isEmpty()) motivo = uploaders::testo_utf8(r.corpo).trimmed();
        return {false, QStringLiteral("HTTP %1: %2").arg(r.stato).arg(uploaders::estratto(motivo, segreti))};
    }
    return {false, uploaders::descrizione_fallimento(r, url, segreti)};
}

}  // namespace zok
