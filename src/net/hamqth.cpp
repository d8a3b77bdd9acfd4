#include "net/hamqth.h"

#include "net/lookup_xml.h"

namespace zok {

using namespace lookup_xml;

HamQTHClient::HamQTHClient(const QString& username, const QString& password, const QString& base,
                           ClientHttp* http)
    : ClientLookupSessione({QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("prg"), PRG, USER_AGENT,
                            QStringLiteral("session_id"), QStringLiteral("error"),
                            QStringLiteral("Login fallito (risposta non riconosciuta)"), QStringLiteral("HamQTH")},
                           username, password, base, BASE, TIMEOUT_MS, http) {}

EsitoLookup HamQTHClient::lookup(const QString& callsign) { return cerca(callsign.trimmed().toUpper(), true); }

EsitoLookup HamQTHClient::cerca(const QString& call, bool rinnova) {
    const auto [sessione, errore_login] = _login();
    if (!sessione) return {{}, errore_login};
    const QUrl url = url_con_query(base, {{QStringLiteral("id"), *sessione},
                                          {QStringLiteral("callsign"), call},
                                          {QStringLiteral("prg"), PRG}});
    const EsitoGet r = esegui_get(*m_http, url, USER_AGENT, timeout_ms, {password, username}, m_forma.radice);
    if (r.errore) return {{}, r.errore};
    if (!r.non_riconosciuta.isEmpty()) return {{}, r.non_riconosciuta};
    if (r.corpo.contains(QStringLiteral("<error>"))) {
        QString msg = valore_tag(r.corpo, QStringLiteral("error"), false);
        if (msg.isEmpty()) msg = QStringLiteral("Errore sconosciuto");
        if (msg.contains(QStringLiteral("not found"), Qt::CaseInsensitive)) return {{}, LOOKUP_NOT_FOUND};
        if (rinnova && msg.contains(QStringLiteral("session"), Qt::CaseInsensitive)) {
            _session.clear();
            return cerca(call, false);
        }
        return {{}, maschera(msg, {password, username})};
    }
    return {record_hamqth(r.corpo, call), std::nullopt};
}

LookupRecord record_hamqth(const QString& corpo, const QString& call) {
    LookupRecord rec;
    for (const char* chiave : {"callsign", "nick", "qth", "country", "continent", "itu", "cq", "grid", "adif",
                               "lotw", "eqsl", "qsl_via", "email", "birth_year"})
        rec.insert(QString::fromLatin1(chiave), valore_tag(corpo, QString::fromLatin1(chiave), false));
    if (rec.value(QStringLiteral("callsign")).isEmpty()) rec.insert(QStringLiteral("callsign"), call.trimmed().toUpper());
    return rec;
}

}  // namespace zok
