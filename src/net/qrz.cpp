#include "net/qrz.h"

#include "net/lookup_xml.h"

namespace zok {

using namespace lookup_xml;

QRZClient::QRZClient(const QString& username, const QString& password, const QString& base, ClientHttp* http)
    : ClientLookupSessione({QStringLiteral("username"), QStringLiteral("password"), QStringLiteral("agent"), PRG,
                            USER_AGENT, QStringLiteral("Key"), QStringLiteral("Error"),
                            QStringLiteral("Login QRZ fallito (risposta non riconosciuta)"), QStringLiteral("QRZDatabase")},
                           username, password, base, BASE, TIMEOUT_MS, http) {}

EsitoLookup QRZClient::lookup(const QString& callsign) { return cerca(callsign.trimmed().toUpper(), true); }

EsitoLookup QRZClient::cerca(const QString& call, bool rinnova) {
    const auto [chiave, errore_login] = _login();
    if (!chiave) return {{}, errore_login};
    const QUrl url = url_con_query(base, {{QStringLiteral("s"), *chiave}, {QStringLiteral("callsign"), call}});
    const EsitoGet r = esegui_get(*m_http, url, USER_AGENT, timeout_ms, {password, username}, m_forma.radice);
    if (r.errore) return {{}, r.errore};
    if (!r.non_riconosciuta.isEmpty()) return {{}, r.non_riconosciuta};
    if (r.corpo.contains(QStringLiteral("<Error>"))) {
        QString msg = valore_tag(r.corpo, QStringLiteral("Error"), false);
        if (msg.isEmpty()) msg = QStringLiteral("Errore sconosciuto");
        msg = maschera(msg, {password, username});
        const QString basso = msg.toLower();
        if (basso.contains(QStringLiteral("not found"))) return {{}, LOOKUP_NOT_FOUND};
        if (rinnova && (basso.contains(QStringLiteral("session")) || basso.contains(QStringLiteral("timeout")) ||
                        basso.contains(QStringLiteral("invalid")))) {
            _session.clear();
            if (!_login().first) return {{}, msg};
            return cerca(call, false);
        }
        return {{}, msg};
    }
    return {record_qrz(r.corpo, call), std::nullopt};
}

LookupRecord record_qrz(const QString& corpo, const QString& call) {
    auto v = [&](const char* tag) { return valore_tag(corpo, QString::fromLatin1(tag), true); };
    LookupRecord rec;
    const QString c = v("call");
    rec.insert(QStringLiteral("callsign"), c.isEmpty() ? call.trimmed().toUpper() : c);
    const QString fname = v("fname");
    rec.insert(QStringLiteral("nick"), fname);
    rec.insert(QStringLiteral("name"), (fname + QLatin1Char(' ') + v("name")).trimmed());
    const QString citta = v("addr2");
    const QString stato = v("state");
    rec.insert(QStringLiteral("qth"), !citta.isEmpty() && !stato.isEmpty() ? citta + QStringLiteral(", ") + stato
                                      : citta.isEmpty()                    ? stato
                                                                           : citta);
    rec.insert(QStringLiteral("addr"), v("addr1"));
    rec.insert(QStringLiteral("state"), stato);
    rec.insert(QStringLiteral("county"), v("county"));
    const QString paese = v("country");
    rec.insert(QStringLiteral("country"), paese.isEmpty() ? v("land") : paese);
    rec.insert(QStringLiteral("continent"), QString());
    rec.insert(QStringLiteral("itu"), v("ituzone"));
    rec.insert(QStringLiteral("cq"), v("cqzone"));
    rec.insert(QStringLiteral("grid"), v("grid"));
    const QString dxcc = v("dxcc");
    rec.insert(QStringLiteral("adif"), dxcc);
    rec.insert(QStringLiteral("dxcc"), dxcc);
    rec.insert(QStringLiteral("qsl_via"), v("qslmgr"));
    rec.insert(QStringLiteral("email"), v("email"));
    rec.insert(QStringLiteral("lat"), v("lat"));
    rec.insert(QStringLiteral("lon"), v("lon"));
    return rec;
}

}  // namespace zok
