#include "reports/html_export.h"

#include "utils/statistiche.h"

#include <algorithm>

namespace zok {

using namespace Qt::Literals::StringLiterals;

QString escape_html(const QString& s) {
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        switch (c.unicode()) {
        case u'&': out += u"&amp;"_s; break;
        case u'<': out += u"&lt;"_s; break;
        case u'>': out += u"&gt;"_s; break;
        case u'"': out += u"&quot;"_s; break;
        case u'\'': out += u"&#x27;"_s; break;
        default: out += c;
        }
    }
    return out;
}

namespace {

QString data_pagina(const QString& d) {
    return d.size() == 8 ? d.mid(6, 2) + u'/' + d.mid(4, 2) + u'/' + d.left(4) : d;
}

QString ora_pagina(const QString& t) {
    const QString q = t.left(4);
    return q.size() == 4 ? q.left(2) + u':' + q.mid(2) : q;
}

}  // namespace

namespace {

// A JSON string, non-ASCII kept; control characters escaped.
void json_testo(QString& out, QStringView v) {
    out += u'"';
    for (QChar c : v) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'"': out += u"\\\""_s; break;
        case u'\\': out += u"\\\\"_s; break;
        case u'\n': out += u"\\n"_s; break;
        case u'\r': out += u"\\r"_s; break;
        case u'\t': out += u"\\t"_s; break;
        default:
            if (u < 0x20) out += QStringLiteral("\\u%1").arg(int(u), 4, 16, QChar(u'0'));
            else out += c;
        }
    }
    out += u'"';
}

}  // namespace

QString righe_html_json(const QsoList& qsos) {
    const CampoId c_rst_s = campi::id(u"rst_sent"), c_rst_r = campi::id(u"rst_rcvd"),
                  c_grid = campi::id(u"gridsquare"), c_sub = campi::id(u"submode"),
                  c_lotw = campi::id(u"lotw_qsl_rcvd"), c_eqsl = campi::id(u"eqsl_qsl_rcvd");
    QString out;
    out.reserve(qsizetype(qsos.size()) * 240 + 2);
    out += u'[';
    bool primo = true;
    auto campo = [&out](const char16_t* nome, QStringView v, bool primo_campo = false) {
        if (!primo_campo) out += u", "_s;
        out += u'"';
        out += QStringView(nome);
        out += u"\": "_s;
        json_testo(out, v);
    };
    for (const QsoPtr& qp : qsos) {
        const QsoRecord& q = *qp;
        const QString modo = q.vista(campi::MODE).toString().toUpper();
        const QString sub = q.vista(c_sub).trimmed().toString().toUpper();
        const QString lotw = q.vista(c_lotw).trimmed().toString().toUpper();
        if (!primo) out += u", "_s;
        primo = false;
        out += u'{';
        campo(u"call", q.vista(campi::CALL).toString().toUpper(), true);
        campo(u"date", data_pagina(q.get(campi::QSO_DATE)));
        campo(u"time", ora_pagina(q.get(campi::TIME_ON)));
        campo(u"band", q.vista(campi::BAND).toString().toUpper());
        campo(u"mode", modo);
        campo(u"mode_vis", !sub.isEmpty() && sub != modo ? modo + u" ("_s + sub + u')' : modo);
        campo(u"rst_s", q.vista(c_rst_s));
        campo(u"rst_r", q.vista(c_rst_r));
        campo(u"country", _country_con_stato(q));
        campo(u"grid", q.vista(c_grid).toString().toUpper());
        campo(u"lotw", (lotw == u"Y" || lotw == u"V") ? u"Y" : u"N");
        campo(u"eqsl", q.vista(c_eqsl).trimmed().toString().toUpper() == u"Y" ? u"Y" : u"N");
        out += u'}';
    }
    out += u']';
    out.replace(u"</"_s, u"<\\/"_s);
    out.replace(u"<!--"_s, u"<\\!--"_s);
    return out;
}

QStringList valori_distinti_html(const QsoList& qsos, QStringView campo) {
    const CampoId id = campi::id(campo);
    QSet<QString> visti;
    for (const QsoPtr& q : qsos) {
        const QStringView v = q->vista(id);
        if (!v.isEmpty()) visti.insert(v.toString().toUpper());
    }
    QStringList out(visti.begin(), visti.end());
    std::sort(out.begin(), out.end());
    return out;
}

QString opzioni_html(const QStringList& valori) {
    QString out;
    for (const QString& v : valori) {
        const QString e = escape_html(v);
        out += u"<option value=\""_s + e + u"\">"_s + e + u"</option>"_s;
    }
    return out;
}

QString schiarisci_colore(const QString& colore, int delta) {
    const QString c = colore_valido(colore) ? colore : u"#2B6CB0"_s;
    QString out = u"#"_s;
    for (int i = 0; i < 3; ++i) {
        const int v = std::clamp(int(c.mid(1 + 2 * i, 2).toUInt(nullptr, 16)) + delta, 0, 255);
        out += QStringLiteral("%1").arg(v, 2, 16, QChar(u'0')).toUpper();
    }
    return out;
}

QString _build_html(const QString& stazione, int n_qso, const QString& rows_json, const QString& bande_opts,
                    const QString& modi_opts, const MappaColori* colori) {
    const MappaColori predef = colori_html_default();
    const MappaColori vuota;
    const MappaColori& col = colori ? *colori : vuota;
    const QString c1 = colore_o_default(col, u"primario"_s, predef);
    const QString c2 = colore_o_default(col, u"secondario"_s, predef);
    const QString bg_scuro = colore_o_default(col, u"bg_scuro"_s, predef);
    const QString bg_chiaro = colore_o_default(col, u"bg_chiaro"_s, predef);
    const QString c2p = schiarisci_colore(c2, 30);
    const QString st = escape_html(stazione);
    const QString n = QString::number(n_qso);

    QStringList h;
    h << u"<!DOCTYPE html>"_s
      << u"<html lang=\"it\">"_s
      << u"<head>"_s
      << u"<meta charset=\"UTF-8\">"_s
      << u"<meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\">"_s
      << u"<title>Log "_s + st + u" - ADIF ZOK 2.6</title>"_s
      << u"<style>"_s
      << u":root {"_s
      << u"  --bg: "_s + bg_scuro + u"; --text: #E2E8F0; --border: #2D3748; --bar: #141414;"_s
      << u"  --even: #111827; --card: #141414;"_s
      << u"  --c1: "_s + c1 + u"; --c2: "_s + c2 + u"; --c2p: "_s + c2p + u";"_s
      << u"}"_s
      << u"body.light {"_s
      << u"  --bg: "_s + bg_chiaro + u"; --text: #1A202C; --border: #CBD5E0; --bar: #EBF4FF;"_s
      << u"  --even: #F7FAFC; --card: #FFFFFF;"_s
      << u"}"_s
      << u"* { box-sizing: border-box; }"_s
      << u"body { margin: 0; font-family: 'Segoe UI', Roboto, Arial, sans-serif; background: var(--bg); color: var(--text); }"_s
      << u".header { background: linear-gradient(135deg, var(--c1), var(--c2)); padding: 24px 30px;"_s
      << u"  display: flex; justify-content: space-between; align-items: center; }"_s
      << u".header h1 { color: #FFFFFF; font-size: 1.8em; margin: 0; }"_s
      << u".header .sub { color: rgba(255,255,255,0.75); font-size: 0.9em; margin-top: 4px; }"_s
      << u".theme-btn { background: rgba(255,255,255,0.18); border: 1px solid rgba(255,255,255,0.35); color: #FFFFFF;"_s
      << u"  border-radius: 999px; padding: 8px 18px; cursor: pointer; font-size: 0.9em; }"_s
      << u".theme-btn:hover { background: rgba(255,255,255,0.28); }"_s
      << u".container { max-width: 1200px; margin: 0 auto; padding: 20px; }"_s
      << u".filters { background: var(--bar); border: 1px solid var(--border); border-radius: 10px; padding: 16px;"_s
      << u"  display: flex; flex-wrap: wrap; gap: 12px; align-items: flex-end; }"_s
      << u".filters label { display: block; font-size: 0.7em; font-weight: bold; text-transform: uppercase;"_s
      << u"  color: var(--c2); margin-bottom: 4px; letter-spacing: 0.5px; }"_s
      << u".filters input, .filters select { background: var(--bg); color: var(--text); border: 1px solid var(--c2);"_s
      << u"  border-radius: 6px; padding: 6px 8px; font-size: 0.9em; }"_s
      << u".filters input { width: 130px; }"_s
      << u".filters input:focus, .filters select:focus { outline: none; border-color: var(--c2p); box-shadow: 0 0 0 2px var(--c2p); }"_s
      << u".btn-reset { background: #718096; color: #FFFFFF; border: none; border-radius: 6px; padding: 7px 16px; cursor: pointer; }"_s
      << u".btn-reset:hover { background: #4A5568; }"_s
      << u".stats { display: flex; gap: 12px; margin: 16px 0; flex-wrap: wrap; }"_s
      << u".stat-card { flex: 1; min-width: 120px; background: var(--card); border: 1px solid var(--border);"_s
      << u"  border-radius: 10px; padding: 12px; text-align: center; }"_s
      << u".stat-card .num { font-size: 1.6em; font-weight: bold; color: var(--c2); }"_s
      << u".stat-card .lbl { font-size: 0.75em; color: #718096; margin-top: 2px; }"_s
      << u".table-wrap { border: 1px solid var(--border); border-radius: 10px; overflow-x: auto; }"_s
      << u"table { width: 100%; border-collapse: collapse; font-size: 0.9em; }"_s
      << u"th { background: var(--c1); color: #FFFFFF; font-weight: bold; text-align: left; white-space: nowrap;"_s
      << u"  padding: 9px 10px; cursor: pointer; user-select: none; }"_s
      << u"th:hover { background: var(--c2); }"_s
      << u"td { padding: 6px 10px; border-bottom: 1px solid var(--border); white-space: nowrap; }"_s
      << u"tbody tr:nth-child(even) { background: var(--even); }"_s
      << u"tbody tr:hover { background: var(--bar); }"_s
      << u".call { font-weight: bold; color: #90CDF4; }"_s
      << u".badge { display: inline-block; border-radius: 999px; padding: 1px 9px; font-size: 0.85em; }"_s
      << u".badge.ok { background: #276749; color: #9AE6B4; }"_s
      << u".badge.no { background: #2D3748; color: #718096; }"_s
      << u"#noResults { display: none; text-align: center; padding: 30px; color: #718096; }"_s
      << u"footer { text-align: center; font-size: 0.8em; color: #718096; padding: 20px; }"_s
      << u"</style>"_s
      << u"</head>"_s
      << u"<body>"_s
      << u"<div class=\"header\">"_s
      << u"  <div>"_s
      << u"    <h1>&#128251; Log "_s + st + u"</h1>"_s
      << u"    <div class=\"sub\">ADIF ZOK 2.6 &nbsp;&middot;&nbsp; "_s + n + u" QSO totali</div>"_s
      << u"  </div>"_s
      << u"  <button class=\"theme-btn\" id=\"themeBtn\" onclick=\"toggleTheme()\">&#9790; Tema chiaro</button>"_s
      << u"</div>"_s
      << u"<div class=\"container\">"_s
      << u"  <div class=\"filters\">"_s
      << u"    <div><label for=\"fCall\">Callsign</label><input type=\"text\" id=\"fCall\" placeholder=\"es. DL2...\"></div>"_s
      << u"    <div><label for=\"fBand\">Banda</label><select id=\"fBand\"><option value=\"\">Tutte</option>"_s + bande_opts + u"</select></div>"_s
      << u"    <div><label for=\"fMode\">Modo</label><select id=\"fMode\"><option value=\"\">Tutti</option>"_s + modi_opts + u"</select></div>"_s
      << u"    <div><label for=\"fFrom\">Da data</label><input type=\"text\" id=\"fFrom\" placeholder=\"gg/mm/aaaa\"></div>"_s
      << u"    <div><label for=\"fTo\">A data</label><input type=\"text\" id=\"fTo\" placeholder=\"gg/mm/aaaa\"></div>"_s
      << u"    <div><label for=\"fCountry\">Country</label><input type=\"text\" id=\"fCountry\" placeholder=\"es. Italy...\"></div>"_s
      << u"    <div><label for=\"fLotw\">LoTW</label><select id=\"fLotw\"><option value=\"\">Tutti</option>"_s
         u"<option value=\"Y\">Confermato</option><option value=\"N\">Non conf.</option></select></div>"_s
      << u"    <div><button class=\"btn-reset\" id=\"btnReset\" onclick=\"resetFilters()\">Reset</button></div>"_s
      << u"  </div>"_s
      << u"  <div class=\"stats\">"_s
      << u"    <div class=\"stat-card\"><div class=\"num\" id=\"sQso\">0</div><div class=\"lbl\">QSO</div></div>"_s
      << u"    <div class=\"stat-card\"><div class=\"num\" id=\"sLotw\">0</div><div class=\"lbl\">LoTW &#10003;</div></div>"_s
      << u"    <div class=\"stat-card\"><div class=\"num\" id=\"sEqsl\">0</div><div class=\"lbl\">eQSL &#10003;</div></div>"_s
      << u"    <div class=\"stat-card\"><div class=\"num\" id=\"sDxcc\">0</div><div class=\"lbl\">DXCC</div></div>"_s
      << u"  </div>"_s
      << u"  <div class=\"table-wrap\">"_s
      << u"    <table>"_s
      << u"      <thead><tr>"_s
      << u"        <th data-col=\"date\">Data</th><th data-col=\"time\">UTC</th><th data-col=\"call\">Callsign</th>"_s
         u"<th data-col=\"band\">Banda</th><th data-col=\"mode\">Modo</th><th data-col=\"rst_s\">RST TX</th>"_s
         u"<th data-col=\"rst_r\">RST RX</th><th data-col=\"country\">Country</th><th data-col=\"grid\">Locator</th>"_s
         u"<th data-col=\"lotw\">LoTW</th><th data-col=\"eqsl\">eQSL</th>"_s
      << u"      </tr></thead>"_s
      << u"      <tbody id=\"tbody\"></tbody>"_s
      << u"    </table>"_s
      << u"  </div>"_s
      << u"  <div id=\"noResults\">Nessun QSO trovato</div>"_s
      << u"</div>"_s
      << u"<footer>ADIF ZOK 2.6 &middot; "_s + st + u" &middot; "_s + n + u" QSO</footer>"_s
      << u"<script>"_s
      << u"const DATA = "_s + rows_json + u";"_s
      << u"let current = DATA.slice();"_s
      << u"let sortCol = 'date';"_s
      << u"let sortAsc = true;"_s
      << u"function esc(s) {"_s
      << u"  return String(s == null ? '' : s).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;')"_s
      << u"    .replace(/\"/g, '&quot;').replace(/'/g, '&#x27;');"_s
      << u"}"_s
      << u"function parseDate(s) {"_s
      << u"  const p = String(s || '').split('/');"_s
      << u"  if (p.length !== 3 || !p.every(x => /^\\s*\\d+\\s*$/.test(x))) return null;"_s
      << u"  return new Date(parseInt(p[2], 10), parseInt(p[1], 10) - 1, parseInt(p[0], 10)).getTime();"_s
      << u"}"_s
      << u"function val(id) { return document.getElementById(id).value; }"_s
      << u"function applyFilters() {"_s
      << u"  const call = val('fCall').toUpperCase();"_s
      << u"  const band = val('fBand'), mode = val('fMode'), lotw = val('fLotw');"_s
      << u"  const country = val('fCountry').toUpperCase();"_s
      << u"  const from = parseDate(val('fFrom')), to = parseDate(val('fTo'));"_s
      << u"  current = DATA.filter(r => {"_s
      << u"    if (call && !r.call.includes(call)) return false;"_s
      << u"    if (band && r.band !== band) return false;"_s
      << u"    if (mode && r.mode !== mode) return false;"_s
      << u"    if (country && !r.country.toUpperCase().includes(country)) return false;"_s
      << u"    if (lotw && r.lotw !== lotw) return false;"_s
      << u"    if (from !== null || to !== null) {"_s
      << u"      const d = parseDate(r.date);"_s
      << u"      const t = d === null || isNaN(d) ? 0 : d;"_s
      << u"      if (from !== null && t < from) return false;"_s
      << u"      if (to !== null && t > to) return false;"_s
      << u"    }"_s
      << u"    return true;"_s
      << u"  });"_s
      << u"  render();"_s
      << u"}"_s
      << u"function resetFilters() {"_s
      << u"  ['fCall', 'fCountry', 'fFrom', 'fTo'].forEach(id => { document.getElementById(id).value = ''; });"_s
      << u"  ['fBand', 'fMode', 'fLotw'].forEach(id => { document.getElementById(id).selectedIndex = 0; });"_s
      << u"  current = DATA.slice();"_s
      << u"  render();"_s
      << u"}"_s
      << u"function sortBy(th) {"_s
      << u"  const col = th.dataset.col;"_s
      << u"  if (sortCol === col) sortAsc = !sortAsc; else { sortCol = col; sortAsc = true; }"_s
      << u"  document.querySelectorAll('th[data-col]').forEach(h => { h.textContent = h.dataset.label; });"_s
      << u"  th.textContent = th.dataset.label + (sortAsc ? ' \u25B2' : ' \u25BC');"_s
      << u"  current.sort((a, b) => {"_s
      << u"    const x = String(a[col]), y = String(b[col]);"_s
      << u"    const c = x < y ? -1 : (x > y ? 1 : 0);"_s
      << u"    return sortAsc ? c : -c;"_s
      << u"  });"_s
      << u"  render();"_s
      << u"}"_s
      << u"function badge(v) {"_s
      << u"  return v === 'Y' ? '<span class=\"badge ok\">&#10003;</span>' : '<span class=\"badge no\">&ndash;</span>';"_s
      << u"}"_s
      << u"function render() {"_s
      << u"  const out = [];"_s
      << u"  let nLotw = 0, nEqsl = 0;"_s
      << u"  const paesi = new Set();"_s
      << u"  for (const r of current) {"_s
      << u"    out.push('<tr><td>' + esc(r.date) + '</td><td>' + esc(r.time) + '</td><td class=\"call\">' + esc(r.call) +"_s
      << u"      '</td><td>' + esc(r.band) + '</td><td>' + esc(r.mode_vis || r.mode) + '</td><td>' + esc(r.rst_s) +"_s
      << u"      '</td><td>' + esc(r.rst_r) + '</td><td>' + esc(r.country) + '</td><td>' + esc(r.grid) +"_s
      << u"      '</td><td>' + badge(r.lotw) + '</td><td>' + badge(r.eqsl) + '</td></tr>');"_s
      << u"    if (r.lotw === 'Y') nLotw++;"_s
      << u"    if (r.eqsl === 'Y') nEqsl++;"_s
      << u"    const c = String(r.country || '').trim().toUpperCase().replace(/^USA \\(.*\\)$/, 'USA');"_s
      << u"    if (c) paesi.add(c);"_s
      << u"  }"_s
      << u"  document.getElementById('tbody').innerHTML = out.join('');"_s
      << u"  document.getElementById('noResults').style.display = current.length ? 'none' : 'block';"_s
      << u"  document.getElementById('sQso').textContent = current.length;"_s
      << u"  document.getElementById('sLotw').textContent = nLotw;"_s
      << u"  document.getElementById('sEqsl').textContent = nEqsl;"_s
      << u"  document.getElementById('sDxcc').textContent = paesi.size;"_s
      << u"}"_s
      << u"function setTheme(light) {"_s
      << u"  document.body.classList.toggle('light', light);"_s
      << u"  document.getElementById('themeBtn').innerHTML = light ? '&#9728; Tema scuro' : '&#9790; Tema chiaro';"_s
      << u"}"_s
      << u"function toggleTheme() {"_s
      << u"  const light = !document.body.classList.contains('light');"_s
      << u"  setTheme(light);"_s
      << u"  try { localStorage.setItem('adzok-theme', light ? 'light' : 'dark'); } catch (e) {}"_s
      << u"}"_s
      << u"document.querySelectorAll('th[data-col]').forEach(th => {"_s
      << u"  th.dataset.label = th.textContent;"_s
      << u"  th.addEventListener('click', () => sortBy(th));"_s
      << u"});"_s
      << u"['fCall', 'fCountry', 'fFrom', 'fTo'].forEach(id => document.getElementById(id).addEventListener('input', applyFilters));"_s
      << u"['fBand', 'fMode', 'fLotw'].forEach(id => document.getElementById(id).addEventListener('change', applyFilters));"_s
      << u"try { if (localStorage.getItem('adzok-theme') === 'light') setTheme(true); } catch (e) {}"_s
      << u"render();"_s
      << u"</script>"_s
      << u"</body>"_s
      << u"</html>"_s;
    return h.join(u'\n');
}

}  // namespace zok
