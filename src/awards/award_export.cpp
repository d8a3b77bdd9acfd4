// The view of an award (columns, rows, confirmed count, log extract) and its HTML page.

#include "awards/award_export.h"

#include <algorithm>

namespace zok {

namespace {

const QString& etichetta_gruppo(const QString& group) {
    static const QString vuota;
    const auto it = GROUP_LABEL.constFind(group);
    return it != GROUP_LABEL.constEnd() ? it.value() : vuota;
}

}  // namespace

DatiTabella _table_data(const AwardModel& m, const QString& group, bool strict, const QString& band) {
    DatiTabella t;
    const bool sat = group == u"sat";
    const QStringList& tutte = sat ? m.sat_names : m.bands;
    t.colonne = (!band.isEmpty() && tutte.contains(band)) ? QStringList{band} : tutte;
    static const QStringList gruppi = {"mixed", "phone", "cw", "digital"};
    const int g = int(gruppi.indexOf(group));
    std::vector<qsizetype> pos;
    for (const QString& c : t.colonne) pos.push_back(tutte.indexOf(c));
    t.righe.reserve(m.rows.size());
    for (qsizetype i = 0; i < m.rows.size(); ++i) {
        const AwardRow& r = m.rows[i];
        RigaVista v{r.id, r.label, {}, {}};
        v.celle.reserve(t.colonne.size());
        AwardCell all;
        for (qsizetype c : pos) {
            const AwardCell cella = sat ? m.cella_sat(i, c) : m.cella(g, i, c);
            v.celle.append(CellaVista{cella, cell_status(cella, strict)});
            all = any_cell({all, cella});
        }
        v.all = CellaVista{all, cell_status(all, strict)};
        t.righe.append(std::move(v));
    }
    return t;
}

int _award_valid(const AwardModel& m, const QString& group, bool strict, const QString& band) {
    int n = 0;
    for (const RigaVista& r : _table_data(m, group, strict, band).righe) n += stato_confermato(r.all.stato) ? 1 : 0;
    return n;
}

QList<VoceEstratto> entity_extract(const AwardModel& m, const QString& group, const QString& band) {
    QStringList gruppi;
    if (group == u"mixed")
        gruppi = {"phone", "cw", "digital"};
    else
        gruppi = {group};
    const bool per_banda = group != u"sat" && !band.isEmpty();
    const QString banda = band.toLower();
    QList<VoceEstratto> out;
    for (const AwardRow& r : m.rows) {
        if (!m.stations.contains(r.id)) continue;
        QList<AwardStation> sel;
        for (const AwardStation& s : m.stations.value(r.id))
            if (gruppi.contains(s.grp) && (!per_banda || s.band == banda)) sel.append(s);
        if (sel.isEmpty()) continue;
        std::stable_sort(sel.begin(), sel.end(), [](const AwardStation& a, const AwardStation& b) {
            const int ra = _CONF_RANK.value(a.conf), rb = _CONF_RANK.value(b.conf);
            if (ra != rb) return ra > rb;
            if (a.date != b.date) return a.date < b.date;
            return a.time < b.time;
        });
        out.append(VoceEstratto{r.id, r.label, sel.front(), int(sel.size())});
    }
    return out;
}

QString _fmt_date(const QString& date) {
    const QString d = date.trimmed();
    bool cifre = d.size() == 8;
    for (QChar c : d) cifre = cifre && c >= u'0' && c <= u'9';
    if (!cifre) return d;
    return d.left(4) + u'-' + d.mid(4, 2) + u'-' + d.mid(6, 2);
}

QString nome_file_award(const QString& award, const QString& group, const QString& band, const QString& estensione) {
    QString nome = award + u'_' + group;
    if (!band.isEmpty()) nome += u'_' + band;
    return nome + u'.' + estensione;
}

QString _meta_text(const AwardModel& m, const QDateTime& adesso) {
    return QStringLiteral("ADIF ZOK \u00b7 cruscotto Award \u00b7 generato il ") +
           adesso.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")) + QStringLiteral(" \u00b7 log: ") +
           QString::number(m.total_terr) + QStringLiteral(" QSO terrestri + ") + QString::number(m.total_sat) +
           QStringLiteral(" sat (") + QString::number(m.total_log) + QStringLiteral(" totali)");
}

QString escape_testo(const QString& testo) {
    QString out;
    out.reserve(testo.size());
    for (QChar c : testo) {
        if (c == u'&')
            out += QLatin1String("&amp;");
        else if (c == u'<')
            out += QLatin1String("&lt;");
        else if (c == u'>')
            out += QLatin1String("&gt;");
        else
            out += c;
    }
    return out;
}

namespace {

const char* const STILE_PAGINA =
    "@media print{*{-webkit-print-color-adjust:exact;print-color-adjust:exact}}\n"
    "@page{size:A4 landscape;margin:8mm}\n"
    "body{background:#0a111e;color:#e9eef8;font-family:system-ui,\"Segoe UI\",Roboto,sans-serif;margin:0;padding:26px}\n"
    "h1{font-family:ui-monospace,Consolas,monospace;font-size:26px;margin:0 0 2px}\n"
    "h1 b{color:#4aa3ff}\n"
    ".sub{color:#93a6c4;font-size:14px;margin:0 0 14px}\n"
    ".big{font-family:ui-monospace,Consolas,monospace;font-size:34px;font-weight:700;color:#5fd08f}\n"
    "table{border-collapse:collapse;font-family:ui-monospace,Consolas,monospace;font-size:12px;margin-top:12px}\n"
    "th{color:#93a6c4;font-size:10px;letter-spacing:.06em;padding:6px 4px;border-bottom:1px solid #213048;"
    "text-transform:uppercase}\n"
    "td.id{color:#e9eef8;font-weight:700;padding:4px 8px}\n"
    "td.nm{color:#93a6c4;padding:4px 10px 4px 4px;white-space:nowrap}\n"
    "td.c{width:30px;height:22px;text-align:center;color:#dff;font-weight:700;border:1px solid #0a111e}\n"
    "td.c.all{border-left:2px solid #213048}\n"
    ".legend{margin-top:16px;color:#93a6c4;font-size:12px;display:flex;flex-wrap:wrap;gap:16px}\n"
    ".lg{display:inline-flex;align-items:center;gap:6px}\n"
    ".lg i{display:inline-block;width:14px;height:14px;border-radius:3px}\n"
    ".meta{color:#5f7392;font-size:11px;margin-top:10px}\n"
    "h2.xh{font-size:14px;margin:22px 0 6px;color:#cfe0ff;font-weight:700}\n"
    "h2.xh .xn{color:#5f7392;font-weight:400;font-size:12px}\n"
    "table.xt{font-size:11px}\n"
    "table.xt th,table.xt td{padding:3px 8px;border-bottom:1px solid #172236;white-space:nowrap}\n"
    "td.cs{color:#e9eef8;font-weight:700}\n"
    "td.ct{color:#93a6c4;text-align:right}\n";

}  // namespace

QString build_award_html(const QString& award, const QString& group, const AwardModel& model, bool strict,
                         const QString& meta, const QString& band) {
    const AwardInfo info = AWARD_INFO.value(award);
    const bool sat = group == u"sat";
    const DatiTabella t = _table_data(model, group, strict, band);
    int valide = 0;
    for (const RigaVista& r : t.righe) valide += stato_confermato(r.all.stato) ? 1 : 0;
    const QList<VoceEstratto> estratto = entity_extract(model, group, band);

    QString h;
    h.reserve(4096 + t.righe.size() * (160 + t.colonne.size() * 70) + estratto.size() * 300);
    h += QLatin1String("<!DOCTYPE html>\n<html lang=\"it\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>");
    h += escape_testo(award) + QStringLiteral(" \u2014 ") + escape_testo(info.nome);
    h += QLatin1String("</title>\n<style>\n");
    h += QLatin1String(STILE_PAGINA);
    h += QLatin1String("</style>\n</head>\n<body>\n<h1><b>");
    h += escape_testo(award) + QStringLiteral("</b> \u00b7 ") + escape_testo(info.nome);
    h += QLatin1String("</h1>\n<p class=\"sub\">");
    h += escape_testo(info.sottotitolo) + QStringLiteral(" \u2014 vista ") + escape_testo(etichetta_gruppo(group));
    if (!band.isEmpty()) h += QStringLiteral(" \u00b7 ") + escape_testo(band);
    if (strict) h += QStringLiteral(" \u00b7 regola ufficiale");
    h += QLatin1String("</p>\n<div class=\"big\">");
    h += QString::number(valide) + u'/' + QString::number(info.target);
    h += QLatin1String("</div>\n<table>\n<thead><tr><th>Riga</th><th>Nome</th>");
    for (const QString& c : t.colonne) h += QLatin1String("<th>") + escape_testo(c) + QLatin1String("</th>");
    h += sat ? QLatin1String("<th>SAT</th>") : QLatin1String("<th>ALL</th>");
    h += QLatin1String("</tr></thead>\n<tbody>\n");
    for (const RigaVista& r : t.righe) {
        h += QLatin1String("<tr><td class=\"id\">") + escape_testo(r.id) + QLatin1String("</td><td class=\"nm\">") +
             escape_testo(r.label) + QLatin1String("</td>");
        for (const CellaVista& c : r.celle) {
            const QString s = status_text(c.stato);
            h += QLatin1String("<td class=\"c\" style=\"background:") + _STAT_HTML.value(s) +
                 QLatin1String("\" title=\"") +
                 (c.cella.w > 0 ? QString::number(c.cella.w) + QLatin1String(" QSO") : QStringLiteral("non lavorato")) +
                 QLatin1String("\">") + _STAT_LETTER.value(s) + QLatin1String("</td>");
        }
        const QString s = status_text(r.all.stato);
        h += QLatin1String("<td class=\"c all\" style=\"background:") + _STAT_HTML.value(s) + QLatin1String("\">") +
             _STAT_LETTER.value(s) + QLatin1String("</td></tr>\n");
    }
    h += QLatin1String("</tbody>\n</table>\n<div class=\"legend\">");
    for (const char* s : {"lotw", "paper", "eqsl", "work", "none"}) {
        const QString k = QString::fromLatin1(s);
        h += QLatin1String("<span class=\"lg\"><i style=\"background:") + _STAT_HTML.value(k) +
             QLatin1String("\"></i>") + _STAT_DESC.value(k) + QLatin1String("</span>");
    }
    h += QLatin1String("</div>\n");
    if (!estratto.isEmpty()) {
        h += QLatin1String("<h2 class=\"xh\">Estratto log &mdash; stazione di riferimento per entita' "
                           "<span class=\"xn\">(") +
             QString::number(estratto.size()) + QLatin1String(" entita')</span></h2>\n");
        h += QLatin1String("<table class=\"xt\">\n<thead><tr><th>Riga</th><th>Nome</th><th>Call</th><th>Data</th>"
                           "<th>Banda</th><th>Modo</th><th>Conferma</th><th>QSO</th></tr></thead>\n<tbody>\n");
        for (const VoceEstratto& v : estratto) {
            const AwardStation& s = v.riferimento;
            h += QLatin1String("<tr><td class=\"id\">") + escape_testo(v.id) + QLatin1String("</td><td class=\"nm\">") +
                 escape_testo(v.label) + QLatin1String("</td><td class=\"cs\">") + escape_testo(s.call) +
                 QLatin1String("</td><td>") + escape_testo(_fmt_date(s.date)) + QLatin1String("</td><td>") +
                 escape_testo(s.band) + QLatin1String("</td><td>") + escape_testo(s.mode) +
                 QLatin1String("</td><td style=\"color:") + _STAT_HTML.value(s.conf) +
                 QLatin1String(";font-weight:700\">") + _CONF_LABEL.value(s.conf) +
                 QLatin1String("</td><td class=\"ct\">") + QString::number(v.qso) + QLatin1String("</td></tr>\n");
        }
        h += QLatin1String("</tbody>\n</table>\n");
    }
    h += QLatin1String("<div class=\"meta\">") + escape_testo(meta) + QLatin1String("</div>\n</body>\n</html>\n");
    return h;
}

}  // namespace zok
