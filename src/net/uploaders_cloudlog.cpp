#include "net/uploaders_cloudlog.h"

#include <QSet>
#include <cmath>
#include <nlohmann/json.hpp>

#include "config.h"
#include "net/lookup_xml.h"

namespace zok {

namespace {

using Json = nlohmann::ordered_json;

const IntestazioniHttp& intestazioni_json() {
    static const IntestazioniHttp h = {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")}};
    return h;
}

bool campo_testo(QStringView nome) {
    static const char* const campi[] = {"qth",     "cont",    "name",    "notes",   "address",         "comment",
                                        "country", "my_city", "my_name", "my_country", "station_callsign"};
    for (const char* c : campi)
        if (nome.compare(QLatin1String(c), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// The cleaning in one pass over the trimmed value; `caratteri` counts code points.
void sanifica_in(QStringView valore, bool testo, QString& out, qsizetype& caratteri) {
    const QStringView v = valore.trimmed();
    out.resize(0);  // keeps the buffer for the next field
    if (out.capacity() < v.size() + 8) out.reserve(v.size() + 8);
    caratteri = 0;
    for (qsizetype i = 0; i < v.size(); ++i) {
        const char16_t u = v[i].unicode();
        switch (u) {
        case u'<':
        case u'>':
            continue;
        case u'\r':
        case u'\n':
        case u'\t':
            out += QLatin1Char(' ');
            ++caratteri;
            continue;
        case u'&':
            out += QLatin1String("and");
            caratteri += 3;
            continue;
        case u'\'':
        case u'"':
        case u'`':
            if (testo) continue;
            break;
        default:
            if (testo && u >= 0x80) continue;
        }
        out += QChar(u);
        // The second half of a surrogate pair is no character of its own.
        if (!(QChar::isLowSurrogate(u) && i > 0 && QChar::isHighSurrogate(v[i - 1].unicode()))) ++caratteri;
    }
}

// The fields the one-record form leaves out, `freq`, and the free-text fields.
struct CampiRecord {
    CampoId esclusi[5];
    CampoId freq;
    QSet<CampoId> testo;
    CampiRecord() {
        const char16_t* nomi[] = {u"adif_ver", u"programid", u"programversion", u"created_timestamp",
                                  u"app_cloudlog_qso_id"};
        for (int i = 0; i < 5; ++i) esclusi[i] = campi::id(nomi[i]);
        freq = campi::id(u"freq");
        for (const char16_t* n : {u"qth", u"cont", u"name", u"notes", u"address", u"comment", u"country", u"my_city",
                                  u"my_name", u"my_country", u"station_callsign"})
            testo.insert(campi::id(n));
    }
    bool escluso(CampoId id) const {
        for (CampoId e : esclusi)
            if (e == id) return true;
        return false;
    }
};

const CampiRecord& campi_record() {
    static const CampiRecord c;
    return c;
}

std::optional<Json> leggi_json(const QByteArray& corpo) {
    try {
        return Json::parse(corpo.constData(), corpo.constData() + corpo.size());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QString testo_json(const Json& v) {
    if (v.is_string()) return QString::fromStdString(v.get<std::string>());
    if (v.is_null()) return {};
    if (v.is_array()) {
        QStringList voci;
        for (const Json& e : v) voci << QStringLiteral("'%1'").arg(testo_json(e));
        return QLatin1Char('[') + voci.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    if (v.is_number_integer()) return QString::number(v.get<long long>());
    if (v.is_boolean()) return v.get<bool>() ? QStringLiteral("True") : QStringLiteral("False");
    return QString::fromStdString(v.dump(-1, ' ', false, Json::error_handler_t::replace));
}

bool json_vuoto(const Json& v) {
    return v.is_null() || (v.is_string() && v.get<std::string>().empty()) || (v.is_array() && v.empty()) ||
           (v.is_object() && v.empty()) || (v.is_boolean() && !v.get<bool>()) ||
           (v.is_number() && v.get<double>() == 0.0);
}

double numero_di(const Json& o, const char* chiave) {
    const auto it = o.find(chiave);
    return it != o.end() && it->is_number() ? it->get<double>() : 0.0;
}

// A "created" answer that imported nothing because of an error: adif_errors
// counts one, or its messages say something other than a duplicate.
bool rifiuto_import(const Json& o) {
    if (numero_di(o, "adif_errors") > 0) return true;
    if (numero_di(o, "adif_duplicates") > 0) return false;
    const auto m = o.find("messages");
    if (m == o.end() || json_vuoto(*m)) return false;
    const QString t = testo_json(*m).toLower();
    return !t.contains(QLatin1String("dupe")) && !t.contains(QLatin1String("duplicate"));
}

QString reason_di(const Json& o) {
    if (!o.is_object()) return {};
    const auto it = o.find("reason");
    if (it == o.end() || it->is_null()) return {};
    return testo_json(*it);
}

}  // namespace

CloudlogUploader::CloudlogUploader(const QString& base, const QString& key, const QString& station,
                                   ClientHttp* http)
    : base_url(base.trimmed()), api_key(key.trimmed()), station_profile_id(station.trimmed()),
      m_http(http ? http : &client_http_predefinito()) {
    while (base_url.endsWith(QLatin1Char('/'))) base_url.chop(1);
}

QString CloudlogUploader::_endpoint() const { return base_url + QStringLiteral("/index.php/api/qso"); }

QString CloudlogUploader::_sanifica_val(const QString& nome, const QString& valore) {
    QString out;
    qsizetype n = 0;
    sanifica_in(valore, campo_testo(nome), out, n);
    return out;
}

QString CloudlogUploader::_qso_to_adif_string(const QsoRecord& qso) {
    const CampiRecord& c = campi_record();
    QString out;
    out.reserve(qso.size() * 24 + 8);
    QString v;
    for (int i = 0; i < qso.size(); ++i) {
        const CampoId id = qso.id_at(i);
        if (c.escluso(id)) continue;
        qsizetype caratteri = 0;
        sanifica_in(qso.valore_at(i), c.testo.contains(id), v, caratteri);
        if (v.isEmpty()) continue;
        if (id == c.freq) {
            bool ok = false;
            const double f = v.toDouble(&ok);
            if (!ok || !std::isfinite(f)) continue;
            v = QString::number(f, 'f', 6);
            while (v.endsWith(QLatin1Char('0'))) v.chop(1);
            if (v.endsWith(QLatin1Char('.'))) v.chop(1);
            caratteri = v.size();
        }
        out += QLatin1Char('<');
        out += campi::nome_maiuscolo(id);
        out += QLatin1Char(':');
        uploaders::aggiungi_numero(out, caratteri);
        out += QLatin1Char('>');
        out += v;
    }
    out += QStringLiteral("<eor>");
    return out;
}

QByteArray CloudlogUploader::corpo_upload(const QsoRecord& qso) const {
    Json j;
    j["key"] = api_key.toStdString();
    j["station_profile_id"] = station_profile_id.toStdString();
    j["type"] = "adif";
    j["string"] = _qso_to_adif_string(qso).toStdString();
    return QByteArray::fromStdString(j.dump(-1, ' ', true, Json::error_handler_t::replace));
}

EsitoServizio CloudlogUploader::test_connection() {
    const QStringList segreti{api_key};
    const QString chiave = QString::fromLatin1(QUrl::toPercentEncoding(api_key));
    // 1. The key and its rights.
    const QUrl url_auth(base_url + QStringLiteral("/index.php/api/auth/") + chiave);
    const RispostaHttp a = m_http->get(url_auth, {}, timeout(TIMEOUT_TEST_MS));
    if (a.tipo != TipoErroreHttp::Nessuno && a.tipo != TipoErroreHttp::Stato)
        return {false, uploaders::descrizione_fallimento(a, url_auth, segreti)};
    const QString testo_auth = uploaders::testo_utf8(a.corpo);
    const QString stato = lookup_xml::valore_tag(testo_auth, QStringLiteral("status"), true);
    if (stato.compare(QLatin1String("Valid"), Qt::CaseInsensitive) != 0) {
        QString msg = lookup_xml::valore_tag(testo_auth, QStringLiteral("message"), true);
        if (msg.isEmpty()) msg = a.ok ? T("cl_test_chiave_non_valida") : a.errore;
        return {false, uploaders::maschera_segreti(msg, segreti)};
    }
    if (!lookup_xml::valore_tag(testo_auth, QStringLiteral("rights"), true).contains(QLatin1Char('w')))
        return {false, T("cl_test_sola_lettura")};
    // 2. The station profile.
    const QUrl url_st(base_url + QStringLiteral("/index.php/api/station_info/") + chiave);
    const RispostaHttp s = m_http->get(url_st, {}, timeout(TIMEOUT_TEST_MS));
    if (s.tipo == TipoErroreHttp::Stato) {
        const std::optional<Json> j = leggi_json(s.corpo);
        QString msg = j ? reason_di(*j) : QString();
        if (msg.isEmpty()) msg = s.errore;
        return {false, uploaders::maschera_segreti(msg, segreti)};
    }
    if (!s.ok) return {false, uploaders::descrizione_fallimento(s, url_st, segreti)};
    const std::optional<Json> j = leggi_json(s.corpo);
    if (!j || !j->is_array())
        return {false, QStringLiteral("Risposta non valida da %1: JSON atteso").arg(url_st.host())};
    for (const Json& st : *j) {
        if (!st.is_object()) continue;
        const auto it = st.find("station_id");
        if (it != st.end() && testo_json(*it).trimmed() == station_profile_id) return {true, QStringLiteral("OK")};
    }
    return {false, T("cl_test_stazione_assente", {{"id", station_profile_id}})};
}

UploadResult CloudlogUploader::upload_qso(const QsoRecord& qso) {
    const QStringList segreti{api_key};
    const QUrl url(_endpoint());
    const RispostaHttp r = m_http->post(url, intestazioni_json(), corpo_upload(qso), timeout(TIMEOUT_UPLOAD_MS));
    UploadResult u;
    if (r.ok) {
        const std::optional<Json> j = leggi_json(r.corpo);
        if (!j) {
            u.msg = QStringLiteral("Risposta non valida da %1: JSON atteso").arg(url.host());
            return u;
        }
        const bool oggetto = j->is_object();
        const auto st = oggetto ? j->find("status") : j->end();
        if (oggetto && st != j->end() && st->is_string() && st->get<std::string>() == "created") {
            const auto n = j->find("imported_count");
            const bool zero = n != j->end() && n->is_number() && n->get<double>() == 0.0;
            // Nothing imported is a duplicate only when Cloudlog says so, or says
            // nothing; an import error is a failure in Cloudlog's words.
            if (zero && rifiuto_import(*j)) {
                const auto m = j->find("messages");
                QString msg = m != j->end() && !json_vuoto(*m) ? testo_json(*m) : QString();
                if (msg.isEmpty()) msg = QStringLiteral("QSO non importato da Cloudlog (errore ADIF)");
                u.msg = uploaders::maschera_segreti(msg, segreti);
                return u;
            }
            u.ok = true;
            u.dup = zero;
            u.msg = zero ? QStringLiteral("duplicato") : QStringLiteral("ok");
            return u;
        }
        QString msg;
        if (oggetto)
            for (const char* k : {"messages", "reason"}) {
                const auto it = j->find(k);
                if (it != j->end() && !json_vuoto(*it)) {
                    msg = testo_json(*it);
                    break;
                }
            }
        u.msg = uploaders::maschera_segreti(msg.isEmpty() ? QStringLiteral("errore sconosciuto") : msg, segreti);
        return u;
    }
    if (r.tipo == TipoErroreHttp::Stato) {
        if (r.stato == 500) {
            u.msg = QStringLiteral("HTTP 500 — Parser ADIF Cloudlog in errore (carattere speciale nel QSO?)");
            return u;
        }
        const std::optional<Json> j = leggi_json(r.corpo);
        if (j && j->is_object()) {
            const QString motivo = reason_di(*j);
            u.msg = motivo.isEmpty() ? r.errore : motivo;
        } else {
            u.msg = QStringLiteral("HTTP %1: %2").arg(r.stato).arg(QString::fromUtf8(r.motivo));
        }
        u.msg = uploaders::maschera_segreti(u.msg, segreti);
        return u;
    }
    u.msg = uploaders::descrizione_fallimento(r, url, segreti);
    return u;
}

}  // namespace zok
