#include "awards/award_map.h"

#include "awards/award_export.h"
#include "config.h"
#include "radio/coastlines.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zok::award_map {

namespace {

struct StatoUsa { const char* code; const char* d; double x, y; };
const StatoUsa US_DATI[] = {
#include "awards/award_map_us.inc"
};

struct ZonaCq { int zona; double lon, lat; std::vector<double> anello; };
const std::vector<ZonaCq>& cq_dati() {
    static const std::vector<ZonaCq> dati = {
#include "awards/award_map_cq.inc"
    };
    return dati;
}

struct PrefGeo { const char* code; const char* nome; double lon, lat; std::vector<std::vector<double>> anelli; };
const std::vector<PrefGeo>& waja_dati() {
    static const std::vector<PrefGeo> dati = {
#include "awards/award_map_japan.inc"
    };
    return dati;
}

const QString TESTO_CHIARO = QStringLiteral("#e8edf2");
const QString TESTO_TENUE = QStringLiteral("#95a1ad");
const QString SFONDO = QStringLiteral("#161b21");
const QString PANNELLO = QStringLiteral("#0d1116");
const QString LABEL_SCURO = QStringLiteral("#0d1a12");
constexpr double MARGIN = 26;

// One decimal, never "-0.0".
QString f1(double v) {
    QString t = QString::number(v, 'f', 1);
    if (t == QLatin1String("-0.0")) t = QStringLiteral("0.0");
    return t;
}
// Frame numbers: whole numbers as such, others with up to two decimals.
QString fn(double v) {
    if (std::abs(v - std::round(v)) < 1e-9) return QString::number(qint64(std::llround(v)));
    QString t = QString::number(v, 'f', 2);
    while (t.endsWith(u'0')) t.chop(1);
    if (t.endsWith(u'.')) t.chop(1);
    return t;
}
QString fi(double v) { return QString::number(qint64(std::llround(v))); }

int lunghezza(const QString& t) { return int(t.toUcs4().size()); }

QString colore(const QMap<QString, QString>& pal, const QString& stato) {
    auto it = pal.constFind(stato);
    if (it != pal.constEnd()) return *it;
    return pal.value(QStringLiteral("none"), DEFAULT_COLORS.value(QStringLiteral("none")));
}
QString colore_etichetta(const QString& stato) {
    if (stato == u"lotw" || stato == u"paper" || stato == u"eqsl") return LABEL_SCURO;
    return TESTO_CHIARO;
}
QString suggerimento(const QString& nome, const StatoMappa& s) {
    QString t = nome + QStringLiteral(" — ") + STATUS_LABEL(s.stato);
    if (s.qso > 0) t += QStringLiteral(" (") + QString::number(s.qso) + QStringLiteral(" QSO)");
    return QStringLiteral("<title>") + escape_testo(t) + QStringLiteral("</title>");
}
StatoMappa stato_di(const StatiMappa& st, const QString& id) { return st.value(id, StatoMappa{}); }

// The document around a map body of the given size.
struct Cornice {
    double w = 0, h = 0;  // map size
    bool interi = true;   // width and height rounded to whole numbers
};

QStringList documento(const Cornice& c, const QStringList& corpo, const QString& title, const QString& subtitle,
                      const QString& footer, const QMap<QString, QString>& pal, bool usa, const QString& credito) {
    const double top = title.isEmpty() ? 20 : 96;
    const double piede = footer.isEmpty() ? 8 : 26;
    const double W = c.w + 2 * MARGIN;
    const double H = top + c.h + 70 + piede;
    const QString ws = c.interi ? fi(W) : fn(W), hs = c.interi ? fi(H) : fn(H);
    QStringList r;
    r << QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\" "
                        "font-family=\"Segoe UI, Arial, sans-serif\">")
             .arg(ws, hs);
    r << QStringLiteral("<rect x=\"0\" y=\"0\" width=\"%1\" height=\"%2\" rx=\"14\" fill=\"%3\"/>").arg(ws, hs, SFONDO);
    const double tx = (usa && !title.isEmpty()) ? MARGIN + 66 : MARGIN;
    if (usa && !title.isEmpty()) {
        // The flag, 52 x 27 at (26, 13).
        const double x = 26, y = 13, w = 52, h = 27;
        r << QStringLiteral("<g>");
        r << QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"#ffffff\" stroke=\"#0b0f14\" "
                            "stroke-width=\"1\" rx=\"2\"/>")
                 .arg(fn(x), fn(y), fn(w), fn(h));
        for (int i = 0; i <= 12; i += 2)
            r << QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"#b22234\"/>")
                     .arg(fn(x), QString::number(y + i * h / 13, 'f', 2), fn(w), QString::number(h / 13, 'f', 2));
        const double cw = 0.42 * w, ch = 7 * h / 13;
        r << QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"#3c3b6e\"/>")
                 .arg(fn(x), fn(y), f1(cw), f1(ch));
        for (int rr = 0; rr < 5; ++rr)
            for (int cc = 0; cc < 6; ++cc)
                r << QStringLiteral("<circle cx=\"%1\" cy=\"%2\" r=\"0.85\" fill=\"#ffffff\"/>")
                         .arg(f1(x + cw * (cc + 1) / 7), f1(y + ch * (rr + 1) / 6));
        r << QStringLiteral("</g>");
    }
    if (!title.isEmpty())
        r << QStringLiteral("<text x=\"%1\" y=\"42\" fill=\"%2\" font-size=\"27\" font-weight=\"700\">%3</text>")
                 .arg(fn(tx), TESTO_CHIARO, escape_testo(title));
    if (!subtitle.isEmpty())
        r << QStringLiteral("<text x=\"%1\" y=\"70\" fill=\"%2\" font-size=\"15\">%3</text>")
                 .arg(fn(tx), TESTO_TENUE, escape_testo(subtitle));
    r << QStringLiteral("<g transform=\"translate(%1,%2)\">").arg(fn(MARGIN), fn(top));
    r << corpo;
    r << QStringLiteral("</g>");
    r << _legend_svg(MARGIN, top + c.h + 30, pal);
    // The map data's credit, in the legend band under the swatches.
    if (!credito.isEmpty())
        r << QStringLiteral("<text x=\"%1\" y=\"%2\" fill=\"%3\" font-size=\"9\">%4</text>")
                 .arg(fn(MARGIN), f1(top + c.h + 64), TESTO_TENUE, escape_testo(credito));
    if (!footer.isEmpty())
        r << QStringLiteral("<text x=\"%1\" y=\"%2\" fill=\"%3\" font-size=\"11\">%4</text>")
                 .arg(fn(MARGIN), fn((c.interi ? std::round(H) : H) - 10), TESTO_TENUE, escape_testo(footer));
    r << QStringLiteral("</svg>");
    return r;
}

// Coastlines as projected polylines inside a clip to the map rectangle.
void coste(QStringList& corpo, const QString& id, double w, double h, const QString& stroke, const QString& opacita,
           const std::function<QPointF(double, double)>& proietta) {
    if (COSTE.empty()) return;
    corpo << QStringLiteral("<defs>");
    corpo << QStringLiteral("<clipPath id=\"%1\">").arg(id);
    corpo << QStringLiteral("<rect x=\"0\" y=\"0\" width=\"%1\" height=\"%2\"/>").arg(fi(w), fi(h));
    corpo << QStringLiteral("</clipPath>");
    corpo << QStringLiteral("</defs>");
    corpo << QStringLiteral("<g clip-path=\"url(#%1)\" fill=\"none\" stroke=\"%2\" stroke-opacity=\"%3\" "
                            "stroke-width=\"0.7\" stroke-linejoin=\"round\">")
                 .arg(id, stroke, opacita);
    for (const auto& linea : COSTE) {
        QString p;
        p.reserve(int(linea.size()) * 12);
        for (const auto& pt : linea) {
            const QPointF q = proietta(pt.lon, pt.lat);
            if (!p.isEmpty()) p += u' ';
            p += f1(q.x()) + u',' + f1(q.y());
        }
        corpo << QStringLiteral("<polyline points=\"%1\"/>").arg(p);
    }
    corpo << QStringLiteral("</g>");
}

QString punti(const Anello& a, const std::function<QPointF(double, double)>& proietta) {
    QString p;
    p.reserve(int(a.size()) * 12);
    for (const QPointF& pt : a) {
        const QPointF q = proietta(pt.x(), pt.y());
        if (!p.isEmpty()) p += u' ';
        p += f1(q.x()) + u',' + f1(q.y());
    }
    return p;
}

QStringList corpo_usa(const StatiMappa& st, const std::optional<QMap<QString, QString>>& names,
                      const QMap<QString, QString>& pal, bool labels) {
    QStringList c;
    for (auto it = US_PATHS.constBegin(); it != US_PATHS.constEnd(); ++it) {
        const QString& code = it.key();
        QString nome = code;
        if (names) {
            if (names->contains(code)) nome = names->value(code);
            else if (names->contains(code.toUpper())) nome = names->value(code.toUpper());
        }
        const StatoMappa s = stato_di(st, code);
        c << QStringLiteral("<path d=\"%1\" fill=\"%2\" stroke=\"%3\" stroke-width=\"1\">%4</path>")
                 .arg(it.value(), colore(pal, s.stato), PANNELLO, suggerimento(nome, s));
    }
    if (labels)
        for (auto it = US_ANCHORS.constBegin(); it != US_ANCHORS.constEnd(); ++it) {
            if (it.key() == u"DC") continue;
            const StatoMappa s = stato_di(st, it.key());
            c << QStringLiteral("<text x=\"%1\" y=\"%2\" fill=\"%3\" font-size=\"12\" font-weight=\"700\" "
                                "text-anchor=\"middle\" style=\"paint-order:stroke;stroke:#00000055;stroke-width:2px\">%4</text>")
                     .arg(f1(it->x()), f1(it->y() + 3), colore_etichetta(s.stato), it.key());
        }
    return c;
}

QStringList corpo_cq(const StatiMappa& st, const std::optional<QMap<QString, QString>>& names,
                     const QMap<QString, QString>& pal, bool labels, Cornice& cornice) {
    double lon0 = 1e9, lon1 = -1e9, lat0 = 1e9, lat1 = -1e9;
    for (const Anello& a : CQ_ZONES)
        for (const QPointF& p : a) {
            lon0 = std::min(lon0, p.x()); lon1 = std::max(lon1, p.x());
            lat0 = std::min(lat0, p.y()); lat1 = std::max(lat1, p.y());
        }
    const double w = 1120, k = w / (lon1 - lon0), h = k * (lat1 - lat0);
    cornice = {w, h, true};
    auto proietta = [=](double lon, double lat) { return QPointF((lon - lon0) * k, (lat1 - lat) * k); };
    QStringList c;
    for (auto it = CQ_ZONES.constBegin(); it != CQ_ZONES.constEnd(); ++it) {
        const QString id = QString::number(it.key());
        const StatoMappa s = stato_di(st, id);
        QString nome = QStringLiteral("Zona ") + id;
        if (names && names->contains(id)) nome = names->value(id);
        c << QStringLiteral("<polygon points=\"%1\" fill=\"%2\" stroke=\"%3\" stroke-width=\"0.8\">%4</polygon>")
                 .arg(punti(it.value(), proietta), colore(pal, s.stato), PANNELLO, suggerimento(nome, s));
    }
    coste(c, QStringLiteral("cqcoast"), w, h, TESTO_CHIARO, QStringLiteral("0.4"), proietta);
    if (labels)
        for (auto it = CQ_LABELS.constBegin(); it != CQ_LABELS.constEnd(); ++it) {
            const QString id = QString::number(it.key());
            const QPointF q = proietta(it->x(), it->y());
            c << QStringLiteral("<text x=\"%1\" y=\"%2\" fill=\"%3\" font-size=\"13\" font-weight=\"700\" "
                                "text-anchor=\"middle\" style=\"paint-order:stroke;stroke:#00000066;stroke-width:2.5px\">%4</text>")
                     .arg(f1(q.x()), f1(q.y() + 4), colore_etichetta(stato_di(st, id).stato), id);
        }
    return c;
}

// WAJA: the code itself, then as a whole number, then its two-digit form.
StatoMappa _geo_stt(const StatiMappa& st, const QString& code) {
    if (st.contains(code)) return st.value(code);
    const QString n = QString::number(code.toInt());
    if (st.contains(n)) return st.value(n);
    const QString due = n.rightJustified(2, u'0');
    if (st.contains(due)) return st.value(due);
    return {};
}

QStringList corpo_waja(const StatiMappa& st, const std::optional<QMap<QString, QString>>& names,
                       const QMap<QString, QString>& pal, bool labels, Cornice& cornice) {
    double x0 = 1e9, x1 = -1e9, lat0 = 1e9, lat1 = -1e9;
    for (const auto& anelli : WAJA_ZONES)
        for (const Anello& a : anelli)
            for (const QPointF& p : a) { lat0 = std::min(lat0, p.y()); lat1 = std::max(lat1, p.y()); }
    const double k = std::cos((lat0 + lat1) / 2 * M_PI / 180);
    for (const auto& anelli : WAJA_ZONES)
        for (const Anello& a : anelli)
            for (const QPointF& p : a) { x0 = std::min(x0, p.x() * k); x1 = std::max(x1, p.x() * k); }
    const double h = 700, sc = h / (lat1 - lat0), w = sc * (x1 - x0);
    cornice = {w, h, true};
    auto proietta = [=](double lon, double lat) { return QPointF((lon * k - x0) * sc, (lat1 - lat) * sc); };
    QMap<QString, QString> nomi = WAJA_NAMES;
    if (names)
        for (auto it = names->constBegin(); it != names->constEnd(); ++it) nomi[it.key()] = it.value();
    QStringList c;
    for (auto it = WAJA_ZONES.constBegin(); it != WAJA_ZONES.constEnd(); ++it) {
        const QString& code = it.key();
        const StatoMappa s = _geo_stt(st, code);
        const QString nome = nomi.value(code, QStringLiteral("Pref ") + code) + QStringLiteral(" (") + code + u')';
        const QString tip = suggerimento(nome, s), fill = colore(pal, s.stato);
        for (const Anello& a : it.value())
            c << QStringLiteral("<polygon points=\"%1\" fill=\"%2\" stroke=\"%3\" stroke-width=\"0.6\">%4</polygon>")
                     .arg(punti(a, proietta), fill, PANNELLO, tip);
    }
    if (labels)
        for (auto it = WAJA_LABELS.constBegin(); it != WAJA_LABELS.constEnd(); ++it) {
            const QPointF q = proietta(it->x(), it->y());
            c << QStringLiteral("<text x=\"%1\" y=\"%2\" fill=\"%3\" font-size=\"11\" font-weight=\"700\" "
                                "text-anchor=\"middle\" style=\"paint-order:stroke;stroke:#00000088;stroke-width:2.5px\">%4</text>")
                     .arg(f1(q.x()), f1(q.y() + 4), colore_etichetta(_geo_stt(st, it.key()).stato),
                          QString::number(it.key().toInt()));
        }
    return c;
}

QStringList corpo_wac(const StatiMappa& st, const std::optional<QMap<QString, QString>>& names,
                      const QMap<QString, QString>& pal, Cornice& cornice) {
    const double w = 1000, k = w / 360, h = k * 142;
    cornice = {w, h, true};
    auto proietta = [=](double lon, double lat) { return QPointF((lon + 180) * k, (84 - lat) * k); };
    QStringList c;
    c << QStringLiteral("<rect x=\"0\" y=\"0\" width=\"%1\" height=\"%2\" rx=\"10\" fill=\"%3\"/>").arg(fi(w), fi(h), PANNELLO);
    coste(c, QStringLiteral("waccoast"), w, h, TESTO_TENUE, QStringLiteral("0.55"), proietta);
    for (const Continente& ct : WAC_CONT) {
        const StatoMappa s = stato_di(st, ct.code);
        const QString nome = names && names->contains(ct.code) ? names->value(ct.code) : ct.nome;
        const QPointF q = proietta(ct.lon, ct.lat);
        const QString lab = colore_etichetta(s.stato);
        c << QStringLiteral("<g>") + suggerimento(nome, s);
        c << QStringLiteral("<circle cx=\"%1\" cy=\"%2\" r=\"30\" fill=\"%3\" stroke=\"%4\" stroke-width=\"3\"/>")
                 .arg(f1(q.x()), f1(q.y()), colore(pal, s.stato), SFONDO);
        c << QStringLiteral("<text x=\"%1\" y=\"%2\" fill=\"%3\" font-size=\"18\" font-weight=\"700\" "
                            "text-anchor=\"middle\" dominant-baseline=\"middle\">%4</text>")
                 .arg(f1(q.x()), f1(q.y() - 2), lab, ct.code);
        if (s.qso > 0)
            c << QStringLiteral("<text x=\"%1\" y=\"%2\" font-size=\"10\" text-anchor=\"middle\" opacity=\"0.85\" "
                                "fill=\"%3\">%4</text>")
                     .arg(f1(q.x()), f1(q.y() + 14), lab, QString::number(s.qso));
        c << QStringLiteral("</g>");
    }
    return c;
}

QMap<QString, QString> us_paths() {
    QMap<QString, QString> m;
    for (const auto& s : US_DATI) m.insert(QString::fromLatin1(s.code), QString::fromLatin1(s.d));
    return m;
}
QMap<QString, QPointF> us_anchors() {
    QMap<QString, QPointF> m;
    for (const auto& s : US_DATI) m.insert(QString::fromLatin1(s.code), QPointF(s.x, s.y));
    return m;
}
QMap<int, Anello> cq_zones() {
    QMap<int, Anello> m;
    for (const auto& z : cq_dati()) {
        Anello a;
        for (size_t i = 0; i + 1 < z.anello.size(); i += 2) a << QPointF(z.anello[i], z.anello[i + 1]);
        if (!a.isEmpty()) a << a.front();  // closed
        m.insert(z.zona, a);
    }
    return m;
}
QMap<int, QPointF> cq_labels() {
    QMap<int, QPointF> m;
    for (const auto& z : cq_dati()) m.insert(z.zona, QPointF(z.lon, z.lat));
    return m;
}
QMap<QString, QList<Anello>> waja_zones() {
    QMap<QString, QList<Anello>> m;
    for (const auto& p : waja_dati()) {
        QList<Anello> anelli;
        for (const auto& r : p.anelli) {
            Anello a;
            for (size_t i = 0; i + 1 < r.size(); i += 2) a << QPointF(r[i], r[i + 1]);
            anelli << a;
        }
        m.insert(QString::fromLatin1(p.code), anelli);
    }
    return m;
}
QMap<QString, QPointF> waja_labels() {
    QMap<QString, QPointF> m;
    for (const auto& p : waja_dati()) m.insert(QString::fromLatin1(p.code), QPointF(p.lon, p.lat));
    return m;
}
QMap<QString, QString> waja_names() {
    QMap<QString, QString> m;
    for (const auto& p : waja_dati()) m.insert(QString::fromLatin1(p.code), QString::fromLatin1(p.nome));
    return m;
}

}  // namespace

const QStringList GRIDS = {"WAS", "WAS250", "WAZ", "WAJA", "WAC"};
const QMap<QString, QString> DEFAULT_COLORS = {
    {"lotw", "#2e9e5b"}, {"paper", "#3b82c4"}, {"eqsl", "#d9a441"}, {"work", "#5b6673"}, {"none", "#2a323b"}};

QString CREDITO_WAJA() { return T("map_credito_waja"); }

QString STATUS_LABEL(const QString& stato) {
    if (stato == u"lotw") return T("st_lotw");
    if (stato == u"paper") return T("st_paper");
    if (stato == u"eqsl") return T("st_eqsl");
    if (stato == u"work") return T("st_work");
    if (stato == u"none") return T("st_none");
    return T(stato.toStdString());
}

const ViewBox US_VIEWBOX = {0, 0, 959, 593};
const QMap<QString, QString> US_PATHS = us_paths();
const QMap<QString, QPointF> US_ANCHORS = us_anchors();
const QMap<int, Anello> CQ_ZONES = cq_zones();
const QMap<int, QPointF> CQ_LABELS = cq_labels();
const QMap<QString, QList<Anello>> WAJA_ZONES = waja_zones();
const QMap<QString, QPointF> WAJA_LABELS = waja_labels();
const QMap<QString, QString> WAJA_NAMES = waja_names();
const QList<Continente> WAC_CONT = {
    {"NA", "Nord America", -100, 42}, {"SA", "Sud America", -60, -12}, {"EU", "Europa", 18, 50},
    {"AF", "Africa", 22, 3},          {"AS", "Asia", 95, 43},          {"OC", "Oceania", 135, -25}};

QStringList _legend_svg(double x, double y, const QMap<QString, QString>& palette) {
    QStringList r;
    r << QStringLiteral("<text x=\"%1\" y=\"%2\" fill=\"%3\" font-size=\"13\">%4</text>")
             .arg(fn(x), fn(y - 10), TESTO_TENUE, escape_testo(T("legenda_conferme")));
    for (const char* s : {"lotw", "paper", "eqsl", "work", "none"}) {
        const QString st = QString::fromLatin1(s);
        const QString lab = STATUS_LABEL(st);
        r << QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"20\" height=\"20\" rx=\"4\" fill=\"%3\" stroke=\"%4\"/>")
                 .arg(fn(x), fn(y), colore(palette, st), PANNELLO);
        r << QStringLiteral("<text x=\"%1\" y=\"%2\" fill=\"%3\" font-size=\"13\">%4</text>")
                 .arg(fn(x + 26), fn(y + 15), TESTO_CHIARO, escape_testo(lab));
        x += 34 + 9 * lunghezza(lab);
    }
    return r;
}

QString render_svg(const QString& kind, const StatiMappa& statuses, const QString& title, const QString& subtitle,
                   const std::optional<QMap<QString, QString>>& names, const std::optional<QMap<QString, QString>>& colors,
                   const QString& footer, bool show_labels) {
    QMap<QString, QString> pal = DEFAULT_COLORS;
    if (colors)
        for (auto it = colors->constBegin(); it != colors->constEnd(); ++it) pal[it.key()] = it.value();
    Cornice c;
    QStringList corpo;
    bool usa = false;
    if (kind == u"WAS" || kind == u"WAS250") {
        c = {double(US_VIEWBOX.w), double(US_VIEWBOX.h), false};
        corpo = corpo_usa(statuses, names, pal, show_labels);
        usa = true;
    } else if (kind == u"WAZ") {
        corpo = corpo_cq(statuses, names, pal, show_labels, c);
    } else if (kind == u"WAJA") {
        corpo = corpo_waja(statuses, names, pal, show_labels, c);
    } else if (kind == u"WAC") {
        corpo = corpo_wac(statuses, names, pal, c);
    } else {
        return {};
    }
    const QString credito = kind == u"WAJA" ? CREDITO_WAJA() : QString();
    return documento(c, corpo, title, subtitle, footer, pal, usa, credito).join(u'\n');
}

StatiMappa statuses_from_model(const AwardModel& model, bool strict, const FnUnione& unione, const FnStato& stato,
                               const FnNuova& nuova, const QString& group, const std::optional<QString>& band) {
    const bool sat = group == u"sat";
    const QStringList& colonne = sat ? model.sat_names : model.bands;
    static const QStringList gruppi = {"mixed", "phone", "cw", "digital"};
    const int g = std::max<qsizetype>(0, gruppi.indexOf(group));
    QList<qsizetype> contate;
    const qsizetype scelta = band ? colonne.indexOf(*band) : -1;
    if (scelta >= 0) contate << scelta;
    else for (qsizetype i = 0; i < colonne.size(); ++i) contate << i;
    StatiMappa r;
    r.reserve(model.rows.size());
    QList<AwardCell> celle;
    for (qsizetype ri = 0; ri < model.rows.size(); ++ri) {
        celle.clear();
        for (qsizetype ci : contate) celle << (sat ? model.cella_sat(ri, ci) : model.cella(g, ri, ci));
        const AwardCell u = celle.isEmpty() ? nuova() : unione(celle);
        r.insert(model.rows[ri].id, StatoMappa{status_text(stato(u, strict)), u.w});
    }
    return r;
}

StatiMappa statuses_from_model(const AwardModel& model, bool strict, const QString& group,
                               const std::optional<QString>& band) {
    return statuses_from_model(
        model, strict, [](const QList<AwardCell>& c) { return any_cell(c); },
        [](const AwardCell& c, bool s) { return cell_status(c, s); }, [] { return _newcell(); }, group, band);
}

}  // namespace zok::award_map
