#include "utils/profilo_legacy.h"

#include "utils/settings.h"

#include <QFile>
#include <QFileInfo>

namespace zok {

using json = nlohmann::ordered_json;

json oggetto_legacy(const ValoriLegacy& v, const json& chiavi_report) {
    json o = json::object();
    o["callsign"] = v.callsign.trimmed().toStdString();
    o["lingua"] = v.lingua.toStdString();
    o["note_op"] = v.note_op.trimmed().toStdString();
    o["tema"] = v.tema.toStdString();
    if (chiavi_report.is_object())
        for (auto it = chiavi_report.begin(); it != chiavi_report.end(); ++it) o[it.key()] = it.value();
    o["window_state"] = v.window_state.toStdString();
    return o;
}

namespace {

std::optional<json> leggi_oggetto(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray dati = f.readAll();
    if (f.error() != QFileDevice::NoError) return std::nullopt;
    json o = json::parse(dati.constData(), dati.constData() + dati.size(), nullptr, false);
    if (o.is_discarded() || !o.is_object()) return std::nullopt;
    return o;
}

// A text key: true when missing or a text (then `out` holds it), false for a
// value of another kind.
bool testo(const json& o, const char* k, QString& out) {
    out.clear();
    const auto it = o.find(k);
    if (it == o.end() || it->is_null()) return true;
    if (!it->is_string()) return false;
    out = QString::fromStdString(it->get<std::string>());
    return true;
}

}  // namespace

EsitoLegacy carica_legacy(const QString& path, bool esiste_file_profili, DestinazioneLegacy& d) {
    EsitoLegacy e;
    if (!QFileInfo(path).isFile()) return e;
    const std::optional<json> letto = leggi_oggetto(path);
    if (!letto) return e;
    const json& o = *letto;
    e.letto = true;
    QString s;
    if (!esiste_file_profili) {
        if (!testo(o, "callsign", s)) return e;
        if (!s.isEmpty()) d.callsign(s);
        if (!testo(o, "note_op", s)) return e;
        if (!s.isEmpty()) d.note_op(s);
    }
    if (!testo(o, "tema", s)) return e;
    if (!s.isEmpty()) d.tema(s);
    if (!d.report(o)) return e;
    if (!testo(o, "lingua", s)) return e;
    if (!s.isEmpty()) d.lingua(s);
    if (!testo(o, "window_state", s)) return e;
    const auto ws = o.find("window_state");
    if (ws == o.end() || ws->is_null() || s == u"zoomed") e.finestra = StatoFinestraLegacy::Massimizza;
    else if (s == u"normal") e.finestra = StatoFinestraLegacy::Normale;
    else e.finestra = StatoFinestraLegacy::Altro;
    e.completo = true;
    return e;
}

std::pair<QString, QString> leggi_identita_legacy(const QString& path) {
    const std::optional<json> o = leggi_oggetto(path);
    if (!o) return {};
    QString call, note;
    if (!testo(*o, "callsign", call)) call.clear();
    if (!testo(*o, "note_op", note)) note.clear();
    return {call, note};
}

}  // namespace zok
