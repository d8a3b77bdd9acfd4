#include "reports/html_export.h"

#include "utils/statistiche.h"

#include <algorithm>

namespace zok {

using namespace Qt::Literals::StringLiterals;

namespace {
const char16_t COMPORTAMENTO[] = uR"JS(
// The page's behaviour, after DATA. Every row is built once, in log order:
// the first blocks at once, the rest in the background just after. Filters
// and sorts only move rows: the shown ones fill blocks of BLOCCO rows in
// their order (a block out of sight is neither laid out nor painted); the
// others wait in a hidden table, still in the page. Blocks near the screen
// take their rows at once, the rest a moment later, and every block before
// printing.
const BLOCCO = 50;
const corpo = document.getElementById('righe');
const parcheggio = document.getElementById('parcheggio');
const righe = [];
let current = DATA.map((r, i) => i);
let sortCol = 'date';
let sortAsc = true;
let generazione = 0;
const fatti = [];
const vicini = new Set();
let lavoro = null;  // the background work is waiting
const ENT = {'&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#x27;'};
function esc(s) {
  s = String(s == null ? '' : s);
  return /[&<>"']/.test(s) ? s.replace(/[&<>"']/g, c => ENT[c]) : s;
}
function parseDate(s) {
  const p = String(s || '').split('/');
  if (p.length !== 3 || !p.every(x => /^\s*\d+\s*$/.test(x))) return null;
  return new Date(parseInt(p[2], 10), parseInt(p[1], 10) - 1, parseInt(p[0], 10)).getTime();
}
// The date column sorts by day, then by time; a date that is not a day sorts first.
function chiaveData(r) {
  const p = String(r.date || '').split('/');
  const giorno = p.length === 3 && p.every(x => /^\d+$/.test(x))
    ? '1' + p[2].padStart(4, '0') + p[1].padStart(2, '0') + p[0].padStart(2, '0') : '0' + String(r.date || '');
  return giorno + '\u0000' + String(r.time || '');
}
// Per column, each row's place among the column's distinct values (equal
// values, equal places): sorting then compares numbers, and rows of equal
// value keep their order.
const ranghi = {};
function rangoDi(col) {
  if (!ranghi[col]) {
    const k = DATA.map(col === 'date' ? chiaveData : r => String(r[col]));
    const ord = DATA.map((r, i) => i).sort((a, b) => (k[a] < k[b] ? -1 : (k[a] > k[b] ? 1 : 0)));
    const rg = new Int32Array(DATA.length);
    for (let j = 0, n = 0; j < ord.length; j++) {
      if (j && k[ord[j]] !== k[ord[j - 1]]) n++;
      rg[ord[j]] = n;
    }
    ranghi[col] = rg;
  }
  return ranghi[col];
}
// The counters' view of each row, worked out once.
const PAESE = DATA.map(r => String(r.country || '').trim().toUpperCase().replace(/^USA \(.*\)$/, 'USA'));
function val(id) { return document.getElementById(id).value; }
function badge(v) {
  return v === 'Y' ? '<span class="badge ok">&#10003;</span>' : '<span class="badge no">&ndash;</span>';
}
function rigaHtml(r) {
  return '<tr><td>' + esc(r.date) + '</td><td>' + esc(r.time) + '</td><td class="call">' + esc(r.call) +
    '</td><td>' + esc(r.band) + '</td><td>' + esc(r.mode_vis || r.mode) + '</td><td>' + esc(r.rst_s) +
    '</td><td>' + esc(r.rst_r) + '</td><td>' + esc(r.country) + '</td><td>' + esc(r.grid) +
    '</td><td>' + badge(r.lotw) + '</td><td>' + badge(r.eqsl) + '</td></tr>';
}
const osservatore = 'IntersectionObserver' in window ? new IntersectionObserver(voci => {
  for (const v of voci) {
    const b = Array.prototype.indexOf.call(corpo.children, v.target);
    if (v.isIntersecting) { vicini.add(v.target); if (b >= 0) riempi(b); } else vicini.delete(v.target);
  }
}, {rootMargin: '2000px 0px'}) : null;
// A block at the end; `pieno`: its rows are already the ones it shows.
function nuovoBlocco(html, pieno) {
  const b = document.createElement('div');
  b.className = 'blocco';
  b.innerHTML = '<table><tbody>' + html + '</tbody></table>';
  corpo.appendChild(b);
  if (osservatore) osservatore.observe(b);
  fatti.push(pieno ? generazione : -1);
  return b;
}
// The rows of `quanti` more blocks, in log order.
function costruisci(quanti) {
  for (let n = 0; n < quanti && righe.length < DATA.length; n++) {
    const da = righe.length, a = Math.min(DATA.length, da + BLOCCO);
    const html = [];
    for (let i = da; i < a; i++) html.push(rigaHtml(DATA[i]));
    const b = nuovoBlocco(html.join(''), true);
    for (const tr of b.firstChild.tBodies[0].rows) righe.push(tr);
  }
}
function costruito() { return righe.length === DATA.length; }
function completa() {
  costruisci(Infinity);
  while (corpo.children.length) if (!riempiAltri(Infinity)) break;
}
// Block b with its rows of the current list, unless it has them already.
function riempi(b) {
  if (fatti[b] === generazione) return;
  fatti[b] = generazione;
  const blocco = corpo.children[b], tb = blocco.firstChild.tBodies[0];
  const pezzo = [];
  for (let k = b * BLOCCO; k < Math.min(current.length, (b + 1) * BLOCCO); k++) pezzo.push(righe[current[k]]);
  const figli = tb.children;
  let uguali = figli.length === pezzo.length;
  for (let k = 0; uguali && k < pezzo.length; k++) uguali = figli[k] === pezzo[k];
  if (uguali) return;
  const vecchi = Array.from(figli);
  tb.replaceChildren(...pezzo);
  for (const tr of vecchi) if (!tr.parentNode) parcheggio.appendChild(tr);
}
// Up to `quanti` blocks not yet filled for the current list; false when none is left.
function riempiAltri(quanti) {
  let n = 0;
  for (let b = 0; b < corpo.children.length && n < quanti; b++)
    if (fatti[b] !== generazione) { riempi(b); n++; }
  return n > 0;
}
// The background work, a block at a time while the browser is idle, so
// that frames and input are never held up for long.
const quandoLibero = window.requestIdleCallback ? f => requestIdleCallback(f, {timeout: 100})
                                                 : f => setTimeout(() => f({timeRemaining: () => 8}), 0);
function sfondo(scadenza) {
  lavoro = null;
  do {
    if (!costruito()) costruisci(1);
    else if (!riempiAltri(1)) return;
  } while (scadenza.timeRemaining() > 4);
  avvia();
}
function avvia() { if (lavoro === null) lavoro = quandoLibero(sfondo); }
function mostra() {
  // Every row exists before the first filter or sort moves them.
  if (!costruito()) costruisci(Infinity);
  generazione++;
  const servono = Math.ceil(current.length / BLOCCO);
  while (corpo.children.length < servono) nuovoBlocco('', false);
  for (let b = 0; b < corpo.children.length; b++) corpo.children[b].hidden = b >= servono;
  // The blocks on or near the screen now (and the first ones), the others in the background.
  for (let b = 0; b < corpo.children.length; b++)
    if (b < 2 || vicini.has(corpo.children[b])) riempi(b);
  avvia();
  conta();
}
function conta() {
  let nLotw = 0, nEqsl = 0;
  const paesi = new Set();
  for (const i of current) {
    const r = DATA[i];
    if (r.lotw === 'Y') nLotw++;
    if (r.eqsl === 'Y') nEqsl++;
    if (PAESE[i]) paesi.add(PAESE[i]);
  }
  document.getElementById('noResults').style.display = current.length ? 'none' : 'block';
  document.getElementById('sQso').textContent = current.length;
  document.getElementById('sLotw').textContent = nLotw;
  document.getElementById('sEqsl').textContent = nEqsl;
  document.getElementById('sDxcc').textContent = paesi.size;
}
function applyFilters() {
  const call = val('fCall').toUpperCase();
  const band = val('fBand'), mode = val('fMode'), lotw = val('fLotw');
  const country = val('fCountry').toUpperCase();
  const from = parseDate(val('fFrom')), to = parseDate(val('fTo'));
  current = [];
  for (let i = 0; i < DATA.length; i++) {
    const r = DATA[i];
    if (call && !r.call.includes(call)) continue;
    if (band && r.band !== band) continue;
    if (mode && r.mode !== mode) continue;
    if (country && !r.country.toUpperCase().includes(country)) continue;
    if (lotw && r.lotw !== lotw) continue;
    if (from !== null || to !== null) {
      const d = parseDate(r.date);
      const t = d === null || isNaN(d) ? 0 : d;
      if (from !== null && t < from) continue;
      if (to !== null && t > to) continue;
    }
    current.push(i);
  }
  mostra();
}
function resetFilters() {
  ['fCall', 'fCountry', 'fFrom', 'fTo'].forEach(id => { document.getElementById(id).value = ''; });
  ['fBand', 'fMode', 'fLotw'].forEach(id => { document.getElementById(id).selectedIndex = 0; });
  current = DATA.map((r, i) => i);
  mostra();
}
function sortBy(th) {
  const col = th.dataset.col;
  if (sortCol === col) sortAsc = !sortAsc; else { sortCol = col; sortAsc = true; }
  document.querySelectorAll('th[data-col]').forEach(h => { h.textContent = h.dataset.label; });
  th.textContent = th.dataset.label + (sortAsc ? ' \u25B2' : ' \u25BC');
  const rg = rangoDi(col);
  current.sort(sortAsc ? (a, b) => rg[a] - rg[b] : (a, b) => rg[b] - rg[a]);
  mostra();
}
window.addEventListener('beforeprint', completa);
function setTheme(light) {
  document.body.classList.toggle('light', light);
  document.getElementById('themeBtn').innerHTML = light ? '&#9728; Tema scuro' : '&#9790; Tema chiaro';
}
function toggleTheme() {
  const light = !document.body.classList.contains('light');
  setTheme(light);
  try { localStorage.setItem('adzok-theme', light ? 'light' : 'dark'); } catch (e) {}
}
document.querySelectorAll('th[data-col]').forEach(th => {
  th.dataset.label = th.textContent;
  th.addEventListener('click', () => sortBy(th));
});
['fCall', 'fCountry', 'fFrom', 'fTo'].forEach(id => document.getElementById(id).addEventListener('input', applyFilters));
['fBand', 'fMode', 'fLotw'].forEach(id => document.getElementById(id).addEventListener('change', applyFilters));
try { if (localStorage.getItem('adzok-theme') === 'light') setTheme(true); } catch (e) {}
costruisci(2);
conta();
avvia();
)JS";
}  // namespace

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
    out.replace(u"<!--"_s, u"\\u003c!--"_s);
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
      // The head and every block of rows are tables of their own with the
      // same fixed columns; a block out of sight is neither laid out nor
      // painted until it comes near, so a long log opens and changes quickly.
      << u"table { width: 100%; min-width: 1000px; border-collapse: collapse; font-size: 0.9em; table-layout: fixed; }"_s
      << u"th:nth-child(1), td:nth-child(1) { width: 10%; } th:nth-child(2), td:nth-child(2) { width: 6%; }"_s
      << u"th:nth-child(3), td:nth-child(3) { width: 12%; } th:nth-child(4), td:nth-child(4) { width: 7%; }"_s
      << u"th:nth-child(5), td:nth-child(5) { width: 11%; } th:nth-child(6), td:nth-child(6) { width: 6%; }"_s
      << u"th:nth-child(7), td:nth-child(7) { width: 6%; } th:nth-child(8), td:nth-child(8) { width: 19%; }"_s
      << u"th:nth-child(9), td:nth-child(9) { width: 9%; } th:nth-child(10), td:nth-child(10) { width: 7%; }"_s
      << u"th:nth-child(11), td:nth-child(11) { width: 7%; }"_s
      << u".blocco { content-visibility: auto; contain-intrinsic-size: auto 1600px; }"_s
      << u"th { background: var(--c1); color: #FFFFFF; font-weight: bold; text-align: left; white-space: nowrap;"_s
      << u"  padding: 9px 10px; cursor: pointer; user-select: none; overflow: hidden; }"_s
      << u"th:hover { background: var(--c2); }"_s
      << u"td { padding: 6px 10px; border-bottom: 1px solid var(--border); white-space: nowrap; overflow: hidden;"_s
      << u"  text-overflow: ellipsis; }"_s
      << u"@media print { table { min-width: 0; font-size: 0.7em; } .table-wrap { overflow: visible; }"_s
      << u"  th, td { padding: 3px 4px; white-space: normal; overflow: visible; } }"_s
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
      << u"    <table class=\"testa\">"_s
      << u"      <thead><tr>"_s
      << u"        <th data-col=\"date\">Data</th><th data-col=\"time\">UTC</th><th data-col=\"call\">Callsign</th>"_s
         u"<th data-col=\"band\">Banda</th><th data-col=\"mode\">Modo</th><th data-col=\"rst_s\">RST TX</th>"_s
         u"<th data-col=\"rst_r\">RST RX</th><th data-col=\"country\">Country</th><th data-col=\"grid\">Locator</th>"_s
         u"<th data-col=\"lotw\">LoTW</th><th data-col=\"eqsl\">eQSL</th>"_s
      << u"      </tr></thead>"_s
      << u"    </table>"_s
      << u"    <div id=\"righe\"></div>"_s
      << u"  </div>"_s
      << u"  <table hidden><tbody id=\"parcheggio\"></tbody></table>"_s
      << u"  <div id=\"noResults\">Nessun QSO trovato</div>"_s
      << u"</div>"_s
      << u"<footer>ADIF ZOK 2.6 &middot; "_s + st + u" &middot; "_s + n + u" QSO</footer>"_s
      // The rows as JSON data: parsed at once, where a script literal of that
      // size takes the browser seconds to compile.
      << u"<script type=\"application/json\" id=\"dati\">"_s + rows_json + u"</script>"_s
      << u"<script>"_s
      << u"const DATA = JSON.parse(document.getElementById('dati').textContent);"_s
      << QString::fromUtf16(COMPORTAMENTO).trimmed()
      << u"</script>"_s
      << u"</body>"_s
      << u"</html>"_s;
    return h.join(u'\n');
}

}  // namespace zok
