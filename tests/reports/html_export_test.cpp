#include "reports/html_export.h"

#include "../../bench/log_realistico.h"

#include "temp_dir.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace zok;
using json = nlohmann::json;

namespace {

QsoList campione() {
    return {
        nuovo_qso({{"call", "ik1abc"}, {"qso_date", "20240315"}, {"time_on", "123456"}, {"band", "20m"},
                   {"mode", "ssb"}, {"rst_sent", "59"}, {"rst_rcvd", "57"}, {"country", "Italy"},
                   {"gridsquare", "jn45"}, {"lotw_qsl_rcvd", "V"}, {"eqsl_qsl_rcvd", "Y"}}),
        nuovo_qso({{"call", "w1aw"}, {"qso_date", "20240210"}, {"time_on", "0930"}, {"band", "20m"}, {"mode", "CW"},
                   {"country", "United States"}, {"state", "ct"}, {"lotw_qslrdate", "20240101"}}),
        nuovo_qso({{"call", "k2xx"}, {"qso_date", "20240401"}, {"time_on", "2359"}, {"band", "40m"}, {"mode", "MFSK"},
                   {"submode", "ft4"}, {"country", "USA"}, {"state", "NY"}, {"lotw_qsl_rcvd", "y"}}),
        nuovo_qso({{"call", "dl1aa"}, {"band", "40m"}, {"mode", "CW"}, {"country", "Germany"}}),
        nuovo_qso({{"call", "x</script>"}, {"qso_date", "20230101"}, {"band", "15m"}, {"mode", "SSB"},
                   {"rst_sent", "<!--<script>"}, {"country", "Evil \"'& </script><script>window.ROTTO=1</script>"}}),
        nuovo_qso({{"call", "i2zz"}, {"qso_date", "20240501"}, {"band", "20m"}, {"mode", "FT8"}, {"country", "ITALY"}}),
    };
}

QString pagina(const QsoList& l, const QString& stazione, const MappaColori* colori = nullptr) {
    return _build_html(stazione, int(l.size()), righe_html_json(l), opzioni_html(valori_distinti_html(l, u"band")),
                       opzioni_html(valori_distinti_html(l, u"mode")), colori);
}

// The probe run at the end of the page: drives the inputs, the heads and the
// theme button, and leaves its findings, base64-encoded JSON, in the DOM.
const char* SONDA = R"JS(
<script>
(function () {
  const R = {};
  const $ = id => document.getElementById(id);
  // The shown rows: those in the blocks that are not hidden, in page order.
  const mostrate = () => Array.from(document.querySelectorAll('#righe .blocco:not([hidden]) tr'));
  const calls = () => mostrate().map(tr => tr.children[2].textContent);
  const nella_pagina = () => document.querySelectorAll('#righe tr').length + document.querySelectorAll('#parcheggio tr').length;
  const stato = () => ({calls: calls(), qso: $('sQso').textContent, lotw: $('sLotw').textContent,
                        eqsl: $('sEqsl').textContent, dxcc: $('sDxcc').textContent,
                        nessuno: getComputedStyle($('noResults')).display, nella_pagina: nella_pagina()});
  const scrivi = (id, v) => { $(id).value = v; $(id).dispatchEvent(new Event('input')); };
  const scegli = (id, v) => { $(id).value = v; $(id).dispatchEvent(new Event('change')); };
  R.rotto = typeof window.ROTTO !== 'undefined';
  R.tema_iniziale = document.body.classList.contains('light') ? 'light' : 'dark';
  R.bottone_iniziale = $('themeBtn').textContent;
  R.iniziale = stato();
  const riga0 = mostrate()[0].children;
  R.riga0 = Array.from(riga0).map(td => td.textContent);
  R.badge0 = [riga0[9].querySelector('span').className, riga0[10].querySelector('span').className];
  R.badge1 = mostrate()[1].children[9].querySelector('span').className;
  R.bande = Array.from($('fBand').options).map(o => o.value);
  scrivi('fFrom', '01/03/2024'); R.da = stato();
  scrivi('fFrom', '1/3'); R.da_incompleta = stato();
  scrivi('fFrom', ''); scrivi('fTo', '01/03/2024'); R.a = stato();
  scrivi('fTo', ''); scrivi('fCall', 'k'); R.call = stato();
  scrivi('fCall', ''); scrivi('fCountry', 'usa'); R.country = stato();
  scrivi('fCountry', ''); scegli('fBand', '40M'); R.banda = stato();
  scegli('fBand', ''); scegli('fMode', 'MFSK'); R.modo = stato();
  scegli('fMode', ''); scegli('fLotw', 'Y'); R.lotw_y = stato();
  scegli('fLotw', 'N'); R.lotw_n = stato();
  scrivi('fCall', 'NESSUNO'); R.vuoto = stato();
  $('btnReset').click();
  R.reset = stato();
  R.reset_campi = [$('fCall').value, $('fLotw').selectedIndex, $('fBand').selectedIndex];
  const th = Array.from(document.querySelectorAll('th'));
  th[0].click(); R.data_1 = stato(); R.teste_1 = th.map(h => h.textContent);
  th[0].click(); R.data_2 = stato();
  th[2].click(); R.call_asc = stato(); R.teste_2 = th.map(h => h.textContent);
  scrivi('fCall', 'I'); R.dopo_filtro = stato();
  $('themeBtn').click();
  R.tema_1 = [document.body.classList.contains('light'), $('themeBtn').textContent, localStorage.getItem('adzok-theme')];
  R.sfondo_chiaro = getComputedStyle(document.body).backgroundColor;
  $('themeBtn').click();
  R.tema_2 = [document.body.classList.contains('light'), $('themeBtn').textContent, localStorage.getItem('adzok-theme')];
  R.sfondo_scuro = getComputedStyle(document.body).backgroundColor;
  R.titolo = document.title;
  R.footer = document.querySelector('footer').textContent;
  const out = document.createElement('pre');
  out.id = 'esito';
  out.textContent = btoa(unescape(encodeURIComponent(JSON.stringify(R))));
  document.body.appendChild(out);
})();
</script>
)JS";

// Runs the page in headless chromium, with `prima` before the page's own
// script; the probe's findings.
json esegui_in_chromium(const QString& html, const QString& prima = {}, const char* sonda = SONDA) {
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (chromium.isEmpty()) {
        ADD_FAILURE() << "chromium is not installed (Debian package chromium)";
        return json();
    }
    test::CartellaTemp tmp;
    QString p = html;
    const qsizetype i = p.lastIndexOf(QStringLiteral("\n<script>\nconst DATA"));
    EXPECT_GT(i, 0);
    p.insert(i, u'\n' + prima);
    p.replace(QStringLiteral("</body>"), QString::fromUtf8(sonda) + QStringLiteral("</body>"));
    const QString file = tmp.scrivi(QStringLiteral("pagina.html"), p.toUtf8());
    QProcess pr;
    pr.start(chromium, {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
                        QStringLiteral("--user-data-dir=") + tmp.path(QStringLiteral("profilo")),
                        QStringLiteral("--dump-dom"), QStringLiteral("file://") + file});
    if (!pr.waitForFinished(120000)) {
        ADD_FAILURE() << "chromium did not finish";
        return json();
    }
    const QString dom = QString::fromUtf8(pr.readAllStandardOutput());
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("<pre id=\"esito\">([^<]*)</pre>")).match(dom);
    if (!m.hasMatch()) {
        ADD_FAILURE() << "the probe left no result: " << pr.readAllStandardError().toStdString();
        return json();
    }
    return json::parse(QByteArray::fromBase64(m.captured(1).toLatin1()).toStdString());
}

std::vector<std::string> calls(const json& s) { return s["calls"].get<std::vector<std::string>>(); }

const std::string EVIL = "X</SCRIPT>";

}  // namespace

TEST(HtmlExport, RigheJson) {
    const QString j = righe_html_json(campione());
    EXPECT_FALSE(j.contains(QStringLiteral("</")));
    EXPECT_FALSE(j.contains(QStringLiteral("<!--")));
    EXPECT_TRUE(j.contains(QStringLiteral("X<\\/SCRIPT>")));
    EXPECT_TRUE(j.contains(QStringLiteral("<\\/script><script>window.ROTTO=1<\\/script>")));
    // Still JSON as it stands: the page parses it as data.
    const json r = json::parse(j.toStdString());
    EXPECT_EQ(r[4]["rst_s"], "<!--<script>");
    ASSERT_EQ(r.size(), 6u);
    EXPECT_EQ(r[0], json({{"call", "IK1ABC"}, {"date", "15/03/2024"}, {"time", "12:34"}, {"band", "20M"},
                          {"mode", "SSB"}, {"mode_vis", "SSB"}, {"rst_s", "59"}, {"rst_r", "57"},
                          {"country", "Italy"}, {"grid", "JN45"}, {"lotw", "Y"}, {"eqsl", "Y"}}));
    EXPECT_EQ(r[1]["country"], "USA (CT)");
    EXPECT_EQ(r[1]["lotw"], "N");  // a received date without a status does not count here
    EXPECT_EQ(r[1]["time"], "09:30");
    EXPECT_EQ(r[2]["mode_vis"], "MFSK (FT4)");
    EXPECT_EQ(r[3]["date"], "");
    EXPECT_EQ(r[4]["call"], EVIL);
    // Non-ASCII kept as it is.
    EXPECT_TRUE(righe_html_json({nuovo_qso({{"country", "Curaçao"}})}).contains(QStringLiteral("Curaçao")));
}

TEST(HtmlExport, OpzioniEColori) {
    EXPECT_EQ(opzioni_html({"20M", "A\"<&'"}),
              "<option value=\"20M\">20M</option><option value=\"A&quot;&lt;&amp;&#x27;\">A&quot;&lt;&amp;&#x27;</option>");
    EXPECT_EQ(valori_distinti_html(campione(), u"band"), (QStringList{"15M", "20M", "40M"}));
    EXPECT_EQ(schiarisci_colore("#2b6cb0", 30), "#498ACE");
    EXPECT_EQ(schiarisci_colore("#F0FF10", 30), "#FFFF2E");
    const MappaColori c{{"primario", "#101010"}, {"secondario", "bad;}body{x"}, {"bg_chiaro", "#FAFAFA"}};
    const QString p = _build_html("IK1ABC", 1, "[]", "", "", &c);
    EXPECT_TRUE(p.contains("--c1: #101010;"));
    EXPECT_TRUE(p.contains("--c2: #2B6CB0;"));
    EXPECT_TRUE(p.contains("--c2p: #498ACE;"));
    EXPECT_TRUE(p.contains("--bg: #0D1117;"));
    EXPECT_TRUE(p.contains("--bg: #FAFAFA;"));
    EXPECT_FALSE(p.contains("bad;"));
    EXPECT_FALSE(p.contains("\r"));
    const QString q = _build_html("A<b>\"", 0, "[]", "", "");
    EXPECT_TRUE(q.contains("<title>Log A&lt;b&gt;&quot; - ADIF ZOK 2.6</title>"));
    EXPECT_FALSE(q.contains("A<b>"));
    for (const char* esterno : {"http://", "https://", "src=", "@import"}) EXPECT_FALSE(q.contains(esterno)) << esterno;
}

TEST(HtmlExport, ComportamentoInChromium) {
    const json R = esegui_in_chromium(pagina(campione(), "IK1ABC"));
    ASSERT_FALSE(R.is_null());
    EXPECT_FALSE(R["rotto"]);
    EXPECT_EQ(R["titolo"], "Log IK1ABC - ADIF ZOK 2.6");
    EXPECT_EQ(R["footer"], "ADIF ZOK 2.6 · IK1ABC · 6 QSO");
    EXPECT_EQ(R["tema_iniziale"], "dark");
    EXPECT_EQ(R["bottone_iniziale"], "☾ Tema chiaro");
    const json& i = R["iniziale"];
    EXPECT_EQ(calls(i), (std::vector<std::string>{"IK1ABC", "W1AW", "K2XX", "DL1AA", EVIL, "I2ZZ"}));
    EXPECT_EQ(i["qso"], "6");
    EXPECT_EQ(i["lotw"], "2");
    EXPECT_EQ(i["eqsl"], "1");
    // Italy and ITALY once, the two US states as one country.
    EXPECT_EQ(i["dxcc"], "4");
    EXPECT_EQ(i["nessuno"], "none");
    EXPECT_EQ(R["riga0"], json({"15/03/2024", "12:34", "IK1ABC", "20M", "SSB", "59", "57", "Italy", "JN45", "✓", "✓"}));
    EXPECT_EQ(R["badge0"], json({"badge ok", "badge ok"}));
    EXPECT_EQ(R["badge1"], "badge no");
    EXPECT_EQ(R["bande"], json({"", "15M", "20M", "40M"}));
    EXPECT_EQ(calls(R["da"]), (std::vector<std::string>{"IK1ABC", "K2XX", "I2ZZ"}));
    EXPECT_EQ(calls(R["da_incompleta"]).size(), 6u);
    EXPECT_EQ(calls(R["a"]), (std::vector<std::string>{"W1AW", "DL1AA", EVIL}));
    EXPECT_EQ(calls(R["call"]), (std::vector<std::string>{"IK1ABC", "K2XX"}));
    EXPECT_EQ(calls(R["country"]), (std::vector<std::string>{"W1AW", "K2XX"}));
    EXPECT_EQ(R["country"]["dxcc"], "1");
    EXPECT_EQ(calls(R["banda"]), (std::vector<std::string>{"K2XX", "DL1AA"}));
    EXPECT_EQ(calls(R["modo"]), (std::vector<std::string>{"K2XX"}));
    EXPECT_EQ(calls(R["lotw_y"]), (std::vector<std::string>{"IK1ABC", "K2XX"}));
    EXPECT_EQ(calls(R["lotw_n"]).size(), 4u);
    EXPECT_TRUE(calls(R["vuoto"]).empty());
    EXPECT_EQ(R["vuoto"]["nessuno"], "block");
    EXPECT_EQ(R["vuoto"]["qso"], "0");
    // Rows filtered out stay in the page, hidden.
    for (const char* k : {"iniziale", "vuoto", "call", "data_1", "dopo_filtro"}) EXPECT_EQ(R[k]["nella_pagina"], 6) << k;
    EXPECT_EQ(calls(R["reset"]).size(), 6u);
    EXPECT_EQ(R["reset_campi"], json({"", 0, 0}));
    // The date column starts as the sort column: its first click sorts descending, by day and
    // then time; a QSO without a date comes last.
    EXPECT_EQ(calls(R["data_1"]), (std::vector<std::string>{"I2ZZ", "K2XX", "IK1ABC", "W1AW", EVIL, "DL1AA"}));
    EXPECT_EQ(R["teste_1"][0], "Data ▼");
    EXPECT_EQ(R["teste_1"][2], "Callsign");
    EXPECT_EQ(calls(R["data_2"]), (std::vector<std::string>{"DL1AA", EVIL, "W1AW", "IK1ABC", "K2XX", "I2ZZ"}));
    EXPECT_EQ(calls(R["call_asc"]), (std::vector<std::string>{"DL1AA", "I2ZZ", "IK1ABC", "K2XX", "W1AW", EVIL}));
    EXPECT_EQ(R["teste_2"][0], "Data");
    EXPECT_EQ(R["teste_2"][2], "Callsign ▲");
    // Filtering starts again from the whole list, in log order.
    EXPECT_EQ(calls(R["dopo_filtro"]), (std::vector<std::string>{"IK1ABC", EVIL, "I2ZZ"}));
    EXPECT_EQ(R["tema_1"], json({true, "☀ Tema scuro", "light"}));
    EXPECT_EQ(R["tema_2"], json({false, "☾ Tema chiaro", "dark"}));
    EXPECT_EQ(R["sfondo_scuro"], "rgb(13, 17, 23)");
    EXPECT_EQ(R["sfondo_chiaro"], "rgb(247, 250, 252)");
}

TEST(HtmlExport, TemaChiaroMemorizzatoEStazioneVuota) {
    const json R = esegui_in_chromium(
        pagina(campione(), "LOG"),
        QStringLiteral("<script>localStorage.setItem('adzok-theme', 'light');</script>"));
    ASSERT_FALSE(R.is_null());
    EXPECT_EQ(R["tema_iniziale"], "light");
    EXPECT_EQ(R["bottone_iniziale"], "☀ Tema scuro");
    EXPECT_EQ(R["titolo"], "Log LOG - ADIF ZOK 2.6");
}

namespace {

// On a page of many blocks: every row built and placed before printing, the
// order of a sort by date (day, then time), of a sort by call and of a filter.
const char* SONDA_GRANDE = R"JS(
<script>
(function () {
  const R = {};
  const $ = id => document.getElementById(id);
  const stampa = () => window.dispatchEvent(new Event('beforeprint'));
  const calls = () => Array.from(document.querySelectorAll('#righe .blocco:not([hidden]) tr')).map(tr => tr.children[2].textContent);
  const nella_pagina = () => document.querySelectorAll('#righe tr').length + document.querySelectorAll('#parcheggio tr').length;
  stampa();
  R.aperta = calls(); R.aperta_nella_pagina = nella_pagina();
  const th = c => document.querySelector('th[data-col=' + c + ']');
  th('date').click(); stampa(); R.data_giu = calls();
  th('date').click(); stampa(); R.data_su = calls();
  th('call').click(); stampa(); R.call_su = calls();
  const f = $('fCall'); f.value = 'K'; f.dispatchEvent(new Event('input')); stampa();
  R.filtro = calls(); R.filtro_nella_pagina = nella_pagina(); R.filtro_qso = $('sQso').textContent;
  const out = document.createElement('pre');
  out.id = 'esito';
  out.textContent = btoa(unescape(encodeURIComponent(JSON.stringify(R))));
  document.body.appendChild(out);
})();
</script>
)JS";

}  // namespace

TEST(HtmlExport, MoltiBlocchiOrdineDataOraECallInChromium) {
    // 1,200 QSOs of real shape (many blocks of rows), two on one day a minute
    // apart, and two dates whose text order is the wrong one.
    QsoList l = bench::log_realistico(1200, 5);
    l << nuovo_qso({{"call", "QA1AAA"}, {"qso_date", "20200201"}, {"time_on", "1201"}, {"band", "20m"}, {"mode", "CW"}})
      << nuovo_qso({{"call", "QA1BBB"}, {"qso_date", "20200201"}, {"time_on", "1200"}, {"band", "20m"}, {"mode", "CW"}})
      << nuovo_qso({{"call", "QA1CCC"}, {"qso_date", "20190102"}, {"time_on", "2359"}, {"band", "20m"}, {"mode", "CW"}});
    const json R = esegui_in_chromium(pagina(l, "IK2ZOK"), {}, SONDA_GRANDE);
    ASSERT_FALSE(R.is_null());

    std::vector<int> ordine(size_t(l.size()));
    for (size_t i = 0; i < ordine.size(); ++i) ordine[i] = int(i);
    auto call = [&](int i) { return l[i]->get(u"call").toUpper(); };
    auto in_testo = [&](const std::vector<int>& o) {
        std::vector<std::string> out;
        for (int i : o) out.push_back(call(i).toStdString());
        return out;
    };
    // Day, then the page's HH:MM; a date that is not eight characters first.
    auto chiave = [&](int i) {
        const QString d = l[i]->get(u"qso_date"), t = l[i]->get(u"time_on").left(4);
        return (d.size() == 8 ? u'1' + d : u'0' + d) + u'|' + (t.size() == 4 ? t.left(2) + u':' + t.mid(2) : t);
    };
    EXPECT_EQ(R["aperta"], in_testo(ordine));
    EXPECT_EQ(R["aperta_nella_pagina"], l.size());
    std::vector<int> giu = ordine;
    std::stable_sort(giu.begin(), giu.end(), [&](int a, int b) { return chiave(b) < chiave(a); });
    EXPECT_EQ(R["data_giu"], in_testo(giu));
    std::vector<int> su = ordine;
    std::stable_sort(su.begin(), su.end(), [&](int a, int b) { return chiave(a) < chiave(b); });
    EXPECT_EQ(R["data_su"], in_testo(su));
    // QA1CCC (2 January 2019) before QA1BBB and QA1AAA (1 February 2020, 12:00 then 12:01).
    const std::vector<std::string> su_testo = R["data_su"];
    const auto pos = [&](const char* c) { return std::find(su_testo.begin(), su_testo.end(), c) - su_testo.begin(); };
    EXPECT_LT(pos("QA1CCC"), pos("QA1BBB"));
    EXPECT_EQ(pos("QA1BBB") + 1, pos("QA1AAA"));
    std::vector<int> per_call = su;
    std::stable_sort(per_call.begin(), per_call.end(), [&](int a, int b) { return call(a) < call(b); });
    EXPECT_EQ(R["call_su"], in_testo(per_call));
    std::vector<int> con_k;
    for (int i : ordine)
        if (call(i).contains(u'K')) con_k.push_back(i);
    EXPECT_EQ(R["filtro"], in_testo(con_k));
    EXPECT_EQ(R["filtro_qso"], std::to_string(con_k.size()));
    EXPECT_EQ(R["filtro_nella_pagina"], l.size());
}
