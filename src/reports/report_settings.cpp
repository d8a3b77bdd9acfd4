#include "reports/report_settings.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zok {

using namespace Qt::Literals::StringLiterals;
using json = nlohmann::ordered_json;

const std::array<CampoReport, 13> CAMPI_REPORT = {{
    {"QSO_DATE"_L1, "Data"_L1, 65, true},
    {"TIME_ON"_L1, "UTC"_L1, 50, true},
    {"CALL"_L1, "Callsign"_L1, 80, true},
    {"NAME"_L1, "Name"_L1, 85, false},
    {"BAND"_L1, "Banda"_L1, 55, true},
    {"FREQ"_L1, "Frequenza"_L1, 65, false},
    {"MODE"_L1, "Mode"_L1, 68, true},
    {"RST_SENT"_L1, "RST TX"_L1, 50, true},
    {"RST_RCVD"_L1, "RST RX"_L1, 50, true},
    {"GRIDSQUARE"_L1, "Locator"_L1, 65, true},
    {"COUNTRY"_L1, "Country"_L1, 152, true},
    {"LOTW_QSL_RCVD"_L1, "LoTW"_L1, 45, true},
    {"EQSL_QSL_RCVD"_L1, "eQSL"_L1, 45, true},
}};

const CampoReport* campo_report(QStringView tag) {
    for (const CampoReport& c : CAMPI_REPORT)
        if (tag == c.tag) return &c;
    return nullptr;
}

QStringList tag_report() {
    QStringList out;
    for (const CampoReport& c : CAMPI_REPORT) out << QString(c.tag);
    return out;
}

MappaColori colori_pdf_default() {
    return {{u"primario"_s, u"#1A365D"_s}, {u"secondario"_s, u"#2B6CB0"_s}, {u"riga_pari"_s, u"#F7FAFC"_s}};
}

MappaColori colori_html_default() {
    return {{u"primario"_s, u"#1A365D"_s},
            {u"secondario"_s, u"#2B6CB0"_s},
            {u"bg_scuro"_s, u"#0D1117"_s},
            {u"bg_chiaro"_s, u"#F7FAFC"_s}};
}

bool colore_valido(const QString& c) {
    if (c.size() != 7 || c[0] != u'#') return false;
    for (int i = 1; i < 7; ++i) {
        const char16_t u = c[i].unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F'))) return false;
    }
    return true;
}

QString colore_o_default(const MappaColori& colori, const QString& ruolo, const MappaColori& predefiniti) {
    const QString c = colori.valore(ruolo);
    return colore_valido(c) ? c : predefiniti.valore(ruolo);
}

ReportSettings::ReportSettings() : colori_pdf(colori_pdf_default()), colori_html(colori_html_default()) {
    for (const CampoReport& c : CAMPI_REPORT) {
        checkboxes.emplace(QString(c.tag), std::make_unique<VariabileBool>(c.incluso_default));
        ordine_campi_pdf << QString(c.tag);
    }
}

VariabileBool* ReportSettings::flag(const QString& tag) const {
    const auto it = checkboxes.find(tag);
    return it == checkboxes.end() ? nullptr : it->second.get();
}

bool ReportSettings::incluso(const QString& tag) const {
    const VariabileBool* f = flag(tag);
    return f && f->valore();
}

QList<ColonnaScelta> ReportSettings::colonne_scelte() const {
    QList<ColonnaScelta> out;
    for (const QString& tag : ordine_campi_pdf) {
        const CampoReport* c = campo_report(tag);
        if (!c || !incluso(tag)) continue;
        out.append({tag, QString(c->nome), width_pdf.valore(tag, c->width_base)});
    }
    return out;
}

namespace {

json mappa_in_json(const MappaColori& m) {
    json o = json::object();
    for (int i = 0; i < m.size(); ++i) o[m.chiave_at(i).toStdString()] = m.valore_at(i).toStdString();
    return o;
}

QString testo(const json& v) { return QString::fromStdString(v.get<std::string>()); }

// A colour map of the file merged role by role into `corrente`; a colour
// that is not "#RRGGBB" leaves its role as it is. False when the value is
// not a map of texts.
bool unisci_colori(const json& v, MappaColori& corrente, const MappaColori& predefiniti) {
    if (!v.is_object()) return false;
    if (v.empty()) return true;
    for (const auto& [k, c] : v.items()) {
        const QString ruolo = QString::fromStdString(k);
        if (!predefiniti.contiene(ruolo)) continue;
        if (!c.is_string()) return false;
        const QString s = testo(c);
        if (s.isEmpty() || !colore_valido(s)) continue;  // the role keeps its colour
        corrente.imposta(ruolo, s);
    }
    return true;
}

// A whole number of the file: an integer, a number (its integer part) or a
// text holding an integer.
std::optional<long long> intero(const json& v) {
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    if (v.is_number_integer()) return v.get<long long>();
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > 1e15) return std::nullopt;
        return static_cast<long long>(std::trunc(d));
    }
    if (v.is_string()) {
        bool ok = false;
        const long long n = testo(v).trimmed().toLongLong(&ok);
        if (ok) return n;
    }
    return std::nullopt;
}

}  // namespace

void scrivi_chiavi_report(const ReportSettings& rs, json& obj) {
    obj["colori_pdf"] = mappa_in_json(rs.colori_pdf);
    obj["colori_html"] = mappa_in_json(rs.colori_html);
    json ordine = json::array();
    for (const QString& t : rs.ordine_campi_pdf) ordine.push_back(t.toStdString());
    obj["ordine_campi_pdf"] = ordine;
    json w = json::object();
    for (int i = 0; i < rs.width_pdf.size(); ++i) w[rs.width_pdf.chiave_at(i).toStdString()] = rs.width_pdf.valore_at(i);
    obj["width_pdf"] = w;
    obj["titolo_pdf_custom"] = rs.titolo_pdf_custom.toStdString();
    obj["font_size_pdf"] = rs.font_size_pdf;
    json campi = json::object();
    for (const CampoReport& c : rs.campi_disponibili) campi[QString(c.tag).toStdString()] = rs.incluso(QString(c.tag));
    obj["campi"] = campi;
    obj["dxcc_page"] = rs.var_dxcc_page.valore();
    obj["formato_pdf"] = rs.var_formato_pdf.valore().toStdString();
}

bool leggi_chiavi_report(ReportSettings& rs, const json& obj) {
    if (!obj.is_object()) return false;
    auto trova = [&](const char* k) -> const json* {
        const auto it = obj.find(k);
        return it == obj.end() || it->is_null() ? nullptr : &*it;
    };
    if (const json* v = trova("colori_pdf"); v && !unisci_colori(*v, rs.colori_pdf, colori_pdf_default())) return false;
    if (const json* v = trova("colori_html"); v && !unisci_colori(*v, rs.colori_html, colori_html_default())) return false;
    if (const json* v = trova("ordine_campi_pdf")) {
        if (!v->is_array()) return false;
        QStringList ordine;
        for (const json& t : *v)
            if (t.is_string()) ordine << testo(t);
        if (!ordine.isEmpty()) rs.ordine_campi_pdf = ordine;
    }
    if (const json* v = trova("width_pdf")) {
        if (!v->is_object()) return false;
        MappaLarghezze w;
        for (const auto& [k, n] : v->items()) {
            const std::optional<long long> x = intero(n);
            if (x && *x >= 0 && *x <= std::numeric_limits<int>::max()) w.imposta(QString::fromStdString(k), int(*x));
        }
        if (!w.isEmpty()) rs.width_pdf = w;
    }
    if (const json* v = trova("titolo_pdf_custom")) {
        if (!v->is_string()) return false;
        rs.titolo_pdf_custom = testo(*v);
    }
    if (const json* v = trova("font_size_pdf")) {
        const std::optional<long long> n = intero(*v);
        if (!n) return false;
        rs.font_size_pdf = int(std::clamp<long long>(*n, 5, 14));
    }
    if (const json* v = trova("campi")) {
        if (!v->is_object()) return false;
        for (const auto& [k, b] : v->items()) {
            VariabileBool* f = rs.flag(QString::fromStdString(k));
            if (!f) continue;
            if (b.is_boolean()) f->imposta(b.get<bool>());
            else if (b.is_number()) f->imposta(b.get<double>() != 0);
        }
    }
    if (const json* v = trova("dxcc_page")) {
        if (v->is_boolean()) rs.var_dxcc_page.imposta(v->get<bool>());
        else if (v->is_number()) rs.var_dxcc_page.imposta(v->get<double>() != 0);
        else return false;
    }
    if (const json* v = trova("formato_pdf")) {
        if (!v->is_string()) return false;
        const QString f = testo(*v);
        if (!f.isEmpty()) rs.var_formato_pdf.imposta(f);
    }
    return true;
}

int interpreta_font_size(const QString& t) {
    bool ok = false;
    const long long n = t.trimmed().toLongLong(&ok);
    if (!ok) return 7;
    return int(std::clamp<long long>(n, 5, 14));
}

std::optional<int> interpreta_larghezza(const QString& t) {
    auto cifre = [](QStringView s) {
        if (s.isEmpty()) return false;
        for (QChar c : s)
            if (c < u'0' || c > u'9') return false;
        return true;
    };
    QString intera;
    const QString tt = t.trimmed();
    if (cifre(tt)) {
        intera = tt;
    } else {
        const qsizetype p = t.indexOf(u'.');
        if (p < 0 || t.indexOf(u'.', p + 1) >= 0) return std::nullopt;
        QString senza = t;
        senza.remove(p, 1);
        if (!cifre(senza)) return std::nullopt;
        intera = t.left(p);
        if (intera.isEmpty()) intera = u"0"_s;
    }
    bool ok = false;
    const long long n = intera.toLongLong(&ok);
    if (!ok || n > std::numeric_limits<int>::max()) return std::nullopt;
    return int(n);
}

}  // namespace zok

namespace zok {

nlohmann::ordered_json chiavi_report_legacy(const ReportSettings& rs) {
    nlohmann::ordered_json o = nlohmann::ordered_json::object();
    scrivi_chiavi_report(rs, o);
    return o;
}

}  // namespace zok
