#include "awards/award_map.h"

#include "config.h"
#include "radio/coastlines.h"
#include "utils/scrittura_atomica.h"

#include <QFont>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace zok;
using namespace zok::award_map;

namespace {

struct Elemento {
    QString nome;
    QXmlStreamAttributes attr;
    QString testo;  // the text inside, its children's included
};

// Every element of the document in order, with its own text.
QList<Elemento> elementi(const QString& svg) {
    QList<Elemento> r;
    QList<qsizetype> aperti;
    QXmlStreamReader x(svg);
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            r << Elemento{x.name().toString(), x.attributes(), {}};
            aperti << r.size() - 1;
        } else if (x.isEndElement()) {
            aperti.removeLast();
        } else if (x.isCharacters() && !aperti.isEmpty()) {
            for (qsizetype i : aperti) r[i].testo += x.text();
        }
    }
    EXPECT_FALSE(x.hasError()) << x.errorString().toStdString();
    return r;
}

QList<Elemento> di_tipo(const QList<Elemento>& e, const QString& nome) {
    QList<Elemento> r;
    for (const auto& x : e)
        if (x.nome == nome) r << x;
    return r;
}

QsoPtr qso(const char* state, const char* band, const char* mode, std::initializer_list<std::pair<QString, QString>> altri = {}) {
    QsoPtr q = nuovo_qso({{"call", "W1AW"}, {"dxcc", "291"}, {"state", state}, {"band", band}, {"mode", mode},
                          {"qso_date", "20240101"}, {"time_on", "1200"}});
    for (const auto& [k, v] : altri) q->set(k, v);
    return q;
}

class AwardMap : public ::testing::Test {
protected:
    void SetUp() override { imposta_lingua("IT"); }
    void TearDown() override { imposta_lingua("IT"); }
};

}  // namespace

TEST_F(AwardMap, DocumentSizesWithAndWithoutFrameTexts) {
    struct Caso { const char* kind; bool testi; const char* w; const char* h; };
    const Caso casi[] = {
        {"WAS", true, "1011", "785"},  {"WAS", false, "1011", "691"},  {"WAS250", true, "1011", "785"},
        {"WAZ", true, "1172", "691"},  {"WAZ", false, "1172", "597"},  {"WAJA", true, "649", "892"},
        {"WAJA", false, "649", "798"}, {"WAC", true, "1052", "586"},   {"WAC", false, "1052", "492"},
    };
    for (const auto& c : casi) {
        const QString svg = render_svg(c.kind, {}, c.testi ? "Titolo" : "", "", std::nullopt, std::nullopt,
                                       c.testi ? "piede" : "");
        const auto e = elementi(svg);
        ASSERT_FALSE(e.isEmpty()) << c.kind;
        EXPECT_EQ(e[0].nome, "svg");
        EXPECT_EQ(e[0].attr.value("width").toString(), c.w) << c.kind << c.testi;
        EXPECT_EQ(e[0].attr.value("height").toString(), c.h) << c.kind << c.testi;
        EXPECT_EQ(e[0].attr.value("viewBox").toString(), QString("0 0 %1 %2").arg(c.w, c.h));
    }
    EXPECT_TRUE(render_svg("DXCC", {}).isEmpty());
}

TEST_F(AwardMap, FrameOrderLinesAndEscaping) {
    const QString svg = render_svg("WAZ", {}, "IK1 & <Co>", "sub > x", std::nullopt, std::nullopt, "foot & more");
    EXPECT_FALSE(svg.startsWith("<?xml"));
    EXPECT_FALSE(svg.endsWith('\n'));
    EXPECT_TRUE(svg.endsWith("</svg>"));
    for (const QString& l : svg.split('\n')) EXPECT_TRUE(l.startsWith('<')) << l.left(60).toStdString();
    EXPECT_TRUE(svg.contains(">IK1 &amp; &lt;Co&gt;</text>"));
    EXPECT_TRUE(svg.contains(">sub &gt; x</text>"));
    const auto e = elementi(svg);
    ASSERT_GE(e.size(), 5);
    EXPECT_EQ(e[0].attr.value("xmlns").toString(), "");  // namespace, not a plain attribute
    EXPECT_EQ(e[0].attr.value("font-family").toString(), "Segoe UI, Arial, sans-serif");
    EXPECT_EQ(e[1].nome, "rect");
    EXPECT_EQ(e[1].attr.value("rx").toString(), "14");
    EXPECT_EQ(e[1].attr.value("fill").toString(), "#161b21");
    EXPECT_EQ(e[2].testo, "IK1 & <Co>");
    EXPECT_EQ(e[2].attr.value("y").toString(), "42");
    EXPECT_EQ(e[3].testo, "sub > x");
    EXPECT_EQ(e[3].attr.value("y").toString(), "70");
    EXPECT_EQ(e[4].nome, "g");
    EXPECT_EQ(e[4].attr.value("transform").toString(), "translate(26,96)");
    EXPECT_EQ(e.last().testo, "foot & more");
    EXPECT_EQ(e.last().attr.value("y").toString(), "681");
}

TEST_F(AwardMap, LegendStepsFollowTheLabelLengths) {
    const QStringList l = _legend_svg(26, 100, DEFAULT_COLORS);
    QList<double> xs;
    for (const QString& r : l)
        if (r.startsWith("<rect")) {
            QRegularExpressionMatch m = QRegularExpression("x=\"([0-9.]+)\"").match(r);
            xs << m.captured(1).toDouble();
        }
    // LoTW (4) +70, Cartacea (8) +106, eQSL (4) +70, Solo lavorato (13) +151.
    EXPECT_EQ(xs, (QList<double>{26, 96, 202, 272, 423}));
    EXPECT_TRUE(l[0].contains(">Legenda conferme<"));
    EXPECT_TRUE(l[0].contains("y=\"90\""));
    imposta_lingua("EN");
    EXPECT_TRUE(_legend_svg(0, 0, DEFAULT_COLORS).join('\n').contains(">Worked only<"));
}

TEST_F(AwardMap, UsMapDcDrawnNeverLabelledAndFlagOnlyWithTitle) {
    StatiMappa st;
    st["CA"] = {"lotw", 3};
    st["DC"] = {"paper", 1};
    const QString svg = render_svg("WAS", st, "", "Sub", QMap<QString, QString>{{"CA", "California"}});
    const auto e = elementi(svg);
    const auto paths = di_tipo(e, "path");
    ASSERT_EQ(paths.size(), 51);
    QStringList etichette;
    for (const auto& t : di_tipo(e, "text")) etichette << t.testo;
    EXPECT_FALSE(etichette.contains("DC"));
    EXPECT_TRUE(etichette.contains("CA"));
    EXPECT_EQ(di_tipo(e, "title").size(), 51);
    EXPECT_TRUE(svg.contains("<title>California — LoTW (3 QSO)</title>"));
    EXPECT_TRUE(svg.contains("<title>TX — Mancante</title>"));  // not in names: the code
    EXPECT_FALSE(svg.contains("#b22234"));
    // Without a title: subtitle at the margin, top band 20.
    EXPECT_TRUE(svg.contains("<text x=\"26\" y=\"70\""));
    EXPECT_TRUE(svg.contains("translate(26,20)"));
    const QString con = render_svg("WAS", st, "IK1ABC — Worked All States");
    EXPECT_EQ(con.count("fill=\"#b22234\""), 7);
    EXPECT_EQ(con.count("<circle"), 30);
    EXPECT_TRUE(con.contains("<text x=\"92\" y=\"42\""));
    // DC coloured by its own status.
    int dc = 0;
    for (const auto& p : paths)
        if (p.testo.startsWith("DC ")) {
            ++dc;
            EXPECT_EQ(p.attr.value("fill").toString(), "#3b82c4");
        }
    EXPECT_EQ(dc, 1);
}

TEST_F(AwardMap, EmptyStatusesGiveNoneEverywhereAndUnknownStatusIsNone) {
    const auto e = elementi(render_svg("WAZ", {}));
    for (const auto& p : di_tipo(e, "polygon")) EXPECT_EQ(p.attr.value("fill").toString(), "#2a323b");
    for (const auto& t : di_tipo(e, "title")) EXPECT_FALSE(t.testo.contains("QSO")) << t.testo.toStdString();
    StatiMappa st;
    st["5"] = {"strano", 0};
    const QString svg = render_svg("WAZ", st);
    EXPECT_TRUE(svg.contains("<title>Zona 5 — strano</title>"));
}

TEST_F(AwardMap, WajaKeyForms) {
    struct Caso { const char* chiave; bool colora; };
    const Caso casi[] = {{"01", true}, {"1", true}, {"Hokkaido", false}};
    for (const auto& c : casi) {
        StatiMappa st;
        st[c.chiave] = {"lotw", 2};
        const auto e = elementi(render_svg("WAJA", st));
        int verdi = 0;
        for (const auto& p : di_tipo(e, "polygon")) {
            if (p.attr.value("fill") == u"#2e9e5b") {
                ++verdi;
                EXPECT_TRUE(p.testo.startsWith("Hokkaido (01) — LoTW (2 QSO)"));
            }
        }
        EXPECT_EQ(verdi, c.colora ? WAJA_ZONES.value("01").size() : 0) << c.chiave;
    }
    const auto e = elementi(render_svg("WAJA", {}, "", "", QMap<QString, QString>{{"13", "Tōkyō-to"}}));
    EXPECT_EQ(di_tipo(e, "polygon").size(), 100);
    EXPECT_EQ(di_tipo(e, "polyline").size(), 0);
    bool tokyo = false;
    for (const auto& t : di_tipo(e, "title")) tokyo |= t.testo.startsWith("Tōkyō-to (13)");
    EXPECT_TRUE(tokyo);
    QStringList numeri;
    for (const auto& t : di_tipo(e, "text"))
        if (t.attr.value("font-size") == u"11") numeri << t.testo;
    EXPECT_EQ(numeri.size(), 47);
    EXPECT_EQ(numeri.first(), "1");
    EXPECT_EQ(numeri.last(), "47");
}

TEST_F(AwardMap, CoastlinesClippedOverZonesAndWacDiscs) {
    ASSERT_FALSE(COSTE.empty());
    const QString waz = render_svg("WAZ", {});
    const auto e = elementi(waz);
    EXPECT_EQ(di_tipo(e, "polyline").size(), qsizetype(COSTE.size()));
    EXPECT_EQ(di_tipo(e, "clipPath").size(), 1);
    EXPECT_TRUE(waz.contains("<clipPath id=\"cqcoast\">"));
    EXPECT_TRUE(waz.contains("<rect x=\"0\" y=\"0\" width=\"1120\" height=\"499\"/>"));
    EXPECT_GT(waz.indexOf("<polyline"), waz.lastIndexOf("<polygon"));
    EXPECT_EQ(di_tipo(e, "polygon").size(), 40);
    StatiMappa st;
    st["EU"] = {"paper", 4};
    const QString wac = render_svg("WAC", st);
    EXPECT_TRUE(wac.contains("url(#waccoast)"));
    const auto w = elementi(wac);
    EXPECT_EQ(di_tipo(w, "circle").size(), 6);
    QStringList testi;
    for (const auto& t : di_tipo(w, "text")) testi << t.testo;
    EXPECT_TRUE(testi.contains("4"));
    EXPECT_TRUE(wac.contains("<title>Europa — Cartacea (4 QSO)</title>"));
    // EU disc at ((18 + 180) x 1000/360, (84 - 50) x 1000/360).
    EXPECT_TRUE(wac.contains("<circle cx=\"550.0\" cy=\"94.4\" r=\"30\""));
}

TEST_F(AwardMap, UsGeometry) {
    ASSERT_EQ(US_PATHS.size(), 51);
    EXPECT_EQ(US_PATHS.keys(), US_ANCHORS.keys());
    EXPECT_TRUE(US_PATHS.contains("DC"));
    const QMap<QString, int> pezzi = {{"AK", 10}, {"HI", 7}, {"CA", 5}, {"MI", 4}, {"FL", 3}, {"MA", 3}, {"ME", 3},
                                      {"MD", 2},  {"NC", 2}, {"TX", 2}, {"VA", 2}, {"WA", 2}};
    for (auto it = US_PATHS.constBegin(); it != US_PATHS.constEnd(); ++it) {
        EXPECT_EQ(it->count('M'), pezzi.value(it.key(), 1)) << it.key().toStdString();
        EXPECT_FALSE(it->contains(QRegularExpression("[a-zCHV]"))) << it.key().toStdString();
        for (const auto& n : it->split(QRegularExpression("[MLZ ]"), Qt::SkipEmptyParts)) {
            const double v = n.toDouble();
            EXPECT_TRUE(v >= 0 && v <= 959) << n.toStdString();
        }
        const QPointF a = US_ANCHORS.value(it.key());
        EXPECT_TRUE(a.x() >= 0 && a.x() <= 959 && a.y() >= 0 && a.y() <= 593);
    }
    // The small north-eastern states are labelled beside the coast.
    for (const char* c : {"CT", "DC", "DE", "MA", "MD", "NH", "NJ", "RI", "VT"}) EXPECT_GT(US_ANCHORS.value(c).x(), 900);
}

namespace {

// Even-odd test of a point against a ring (lon, lat), also shifted by a full
// turn for the zones drawn past the 180th meridian.
bool in_anello(const award_map::Anello& a, double lon, double lat) {
    for (const double s : {0.0, 360.0, -360.0}) {
        bool dentro = false;
        const double x = lon + s;
        for (qsizetype i = 0, j = a.size() - 1; i < a.size(); j = i++) {
            const QPointF& p = a[i];
            const QPointF& q = a[j];
            if ((p.y() > lat) != (q.y() > lat) && x < p.x() + (lat - p.y()) * (q.x() - p.x()) / (q.y() - p.y()))
                dentro = !dentro;
        }
        if (dentro) return true;
    }
    return false;
}

QList<int> zone_di(double lon, double lat) {
    QList<int> z;
    for (auto it = award_map::CQ_ZONES.constBegin(); it != award_map::CQ_ZONES.constEnd(); ++it)
        if (in_anello(it.value(), lon, lat)) z << it.key();
    return z;
}

}  // namespace

TEST_F(AwardMap, CqZonesHoldKnownPlaces) {
    struct Luogo {
        const char* nome;
        double lat, lon;
        int zona;
    };
    // Places on both sides of the boundaries that follow borders, and the capitals of each zone.
    const Luogo luoghi[] = {
        {"Anchorage", 61.2, -149.9, 1},     {"Montreal", 45.5, -73.57, 2},      {"Vancouver", 49.28, -123.12, 3},
        {"Boise", 43.6, -116.2, 3},         {"Helena", 46.6, -112.0, 4},        {"Toronto", 43.65, -79.38, 4},
        {"New York", 40.71, -74.0, 5},      {"Miami", 25.76, -80.19, 5},        {"Halifax", 44.65, -63.57, 5},
        {"Mexico City", 19.43, -99.13, 6},  {"Albuquerque", 35.08, -106.65, 4}, {"Chihuahua", 28.63, -106.07, 6},
        {"Guatemala", 14.63, -90.5, 7},     {"Havana", 23.11, -82.37, 8},       {"Nassau", 25.05, -77.35, 8},
        {"Bogotá", 4.71, -74.07, 9},        {"Lima", -12.05, -77.04, 10},       {"La Paz", -16.5, -68.15, 10},
        {"Manaus", -3.1, -60.02, 11},       {"Rio", -22.9, -43.2, 11},          {"Asunción", -25.26, -57.58, 11},
        {"Santiago", -33.45, -70.67, 12},   {"Mendoza", -32.89, -68.83, 13},    {"Buenos Aires", -34.6, -58.38, 13},
        {"London", 51.5, -0.13, 14},        {"Munich", 48.14, 11.58, 14},       {"Geneva", 46.2, 6.14, 14},
        {"Rome", 41.9, 12.5, 15},           {"Milan", 45.46, 9.19, 15},         {"Linz", 48.3, 14.29, 15},
        {"Warsaw", 52.23, 21.0, 15},        {"Vilnius", 54.69, 25.28, 15},      {"Minsk", 53.9, 27.57, 16},
        {"Lviv", 49.84, 24.03, 16},         {"Moscow", 55.75, 37.62, 16},       {"Tashkent", 41.3, 69.2, 17},
        {"Omsk", 54.99, 73.37, 17},         {"Novosibirsk", 55.0, 82.9, 18},    {"Vladivostok", 43.1, 131.9, 19},
        {"Athens", 37.98, 23.73, 20},       {"Damascus", 33.51, 36.29, 20},     {"Baghdad", 33.3, 44.4, 21},
        {"Tehran", 35.7, 51.4, 21},         {"Lahore", 31.55, 74.34, 21},       {"Amritsar", 31.63, 74.87, 22},
        {"New Delhi", 28.6, 77.2, 22},      {"Kathmandu", 27.7, 85.32, 22},     {"Lhasa", 29.65, 91.1, 23},
        {"Ulaanbaatar", 47.9, 106.9, 23},   {"Beijing", 39.9, 116.4, 24},       {"Kunming", 25.04, 102.7, 24},
        {"Tokyo", 35.68, 139.69, 25},       {"Hanoi", 21.0, 105.8, 26},         {"Manila", 14.6, 121.0, 27},
        {"Jakarta", -6.2, 106.8, 28},       {"Perth", -31.95, 115.86, 29},      {"Sydney", -33.87, 151.2, 30},
        {"Honolulu", 21.3, -157.86, 31},    {"Auckland", -36.85, 174.76, 32},   {"Algiers", 36.75, 3.06, 33},
        {"Tunis", 36.8, 10.18, 33},         {"Tripoli", 32.9, 13.2, 34},        {"Cairo", 30.04, 31.24, 34},
        {"Dakar", 14.7, -17.45, 35},        {"Niamey", 13.51, 2.11, 35},        {"Lagos", 6.5, 3.4, 35},
        {"N'Djamena", 12.13, 15.05, 36},    {"Yaoundé", 3.87, 11.52, 36},       {"Kinshasa", -4.3, 15.3, 36},
        {"Lusaka", -15.4, 28.3, 36},        {"Nairobi", -1.29, 36.8, 37},       {"Maputo", -25.97, 32.57, 37},
        {"Harare", -17.83, 31.05, 38},      {"Windhoek", -22.56, 17.08, 38},    {"Johannesburg", -26.2, 28.05, 38},
        {"Antananarivo", -18.9, 47.5, 39},  {"Reykjavík", 64.1, -21.9, 40},     {"Longyearbyen", 78.2, 15.6, 40},
    };
    for (const Luogo& l : luoghi) EXPECT_EQ(zone_di(l.lon, l.lat), QList<int>{l.zona}) << l.nome;
    // No place lies in two zones, and the outlines are fine enough to follow the borders.
    int punti = 0;
    for (const auto& a : award_map::CQ_ZONES) punti += int(a.size());
    EXPECT_GE(punti, 1400);
    for (int lat = -88; lat <= 84; lat += 2)
        for (int lon = -179; lon <= 179; lon += 2) EXPECT_LE(zone_di(lon + 0.5, lat + 0.5).size(), 1) << lon << " " << lat;
    // For a look at the map: ZOK_PNG_DIR=folder writes it there.
    if (const QByteArray dir = qgetenv("ZOK_PNG_DIR"); !dir.isEmpty()) {
        StatiMappa st;
        const char* stati[] = {"lotw", "paper", "eqsl", "work", "none"};
        for (int z = 1; z <= 40; ++z) st.insert(QString::number(z), StatoMappa{stati[z % 5], z});
        scrivi_file_atomico(QString::fromUtf8(dir) + QStringLiteral("/waz.svg"), render_svg("WAZ", st, "WAZ").toUtf8());
    }
}

TEST_F(AwardMap, CqAndWajaGeometry) {
    ASSERT_EQ(award_map::CQ_ZONES.size(), 40);
    EXPECT_EQ(award_map::CQ_ZONES.firstKey(), 1);
    EXPECT_EQ(award_map::CQ_ZONES.lastKey(), 40);
    EXPECT_EQ(CQ_LABELS.keys(), award_map::CQ_ZONES.keys());
    double lon0 = 1e9, lon1 = -1e9, lat0 = 1e9, lat1 = -1e9;
    for (const auto& a : award_map::CQ_ZONES) {
        EXPECT_GE(a.size(), 4);
        EXPECT_EQ(a.front(), a.back());
        for (const auto& p : a) {
            lon0 = std::min(lon0, p.x()); lon1 = std::max(lon1, p.x());
            lat0 = std::min(lat0, p.y()); lat1 = std::max(lat1, p.y());
        }
    }
    EXPECT_DOUBLE_EQ(lon0, -205);
    EXPECT_DOUBLE_EQ(lon1, 187.69);
    EXPECT_DOUBLE_EQ(lat0, -90);
    EXPECT_DOUBLE_EQ(lat1, 85);

    ASSERT_EQ(WAJA_ZONES.size(), 47);
    EXPECT_EQ(WAJA_ZONES.firstKey(), "01");
    EXPECT_EQ(WAJA_ZONES.lastKey(), "47");
    int anelli = 0, punti = 0;
    lon0 = lat0 = 1e9;
    lon1 = lat1 = -1e9;
    for (const auto& z : WAJA_ZONES)
        for (const auto& a : z) {
            ++anelli;
            punti += int(a.size());
            EXPECT_EQ(a.front(), a.back());
            for (const auto& p : a) {
                lon0 = std::min(lon0, p.x()); lon1 = std::max(lon1, p.x());
                lat0 = std::min(lat0, p.y()); lat1 = std::max(lat1, p.y());
            }
        }
    EXPECT_EQ(anelli, 100);
    EXPECT_NEAR(punti, 4056, 60);
    EXPECT_NEAR(lon0, 123.661, 1e-9);
    EXPECT_NEAR(lon1, 145.817, 1e-9);
    EXPECT_NEAR(lat0, 24.221, 1e-9);
    EXPECT_NEAR(lat1, 45.523, 1e-9);
    EXPECT_EQ(WAJA_ZONES.value("47").size(), 17);
    EXPECT_EQ(WAJA_ZONES.value("42").size(), 12);
    EXPECT_EQ(WAJA_NAMES.value("01"), "Hokkaido");
    EXPECT_EQ(WAJA_NAMES.value("13"), "Tokyo");
    EXPECT_EQ(WAJA_NAMES.value("47"), "Okinawa");
    EXPECT_EQ(WAJA_LABELS.keys(), WAJA_ZONES.keys());
    // Hokkaido's label lies in the north, Okinawa's in the south-west.
    EXPECT_GT(WAJA_LABELS.value("01").y(), 42);
    EXPECT_LT(WAJA_LABELS.value("47").y(), 28);
}

TEST_F(AwardMap, StatusesOfASlice) {
    QsoList log = {
        qso("CA", "20m", "SSB", {{"lotw_qsl_rcvd", "Y"}}),
        qso("CA", "40m", "CW"),
        qso("NY", "40m", "CW", {{"eqsl_qsl_rcvd", "Y"}}),
        qso("TX", "2m", "FM", {{"prop_mode", "SAT"}, {"sat_name", "SO-50"}, {"qsl_rcvd", "Y"}}),
        qso("TX", "70cm", "FM", {{"prop_mode", "SAT"}, {"sat_name", "AO-91"}}),
    };
    const AwardModel m = compute_award(log, "WAS");
    // A band the model lacks counts every band.
    StatiMappa st = statuses_from_model(m, false, "mixed", QString("17m"));
    EXPECT_EQ(st.size(), 50);
    EXPECT_EQ(st.value("CA"), (StatoMappa{"lotw", 2}));
    EXPECT_EQ(st.value("NY"), (StatoMappa{"eqsl", 1}));
    EXPECT_EQ(st.value("AK"), (StatoMappa{"none", 0}));
    // One band only.
    st = statuses_from_model(m, false, "mixed", QString("40m"));
    EXPECT_EQ(st.value("CA"), (StatoMappa{"work", 1}));
    // The official rule: eQSL only shows as worked.
    EXPECT_EQ(statuses_from_model(m, true, "cw").value("NY"), (StatoMappa{"work", 1}));
    // A group the model lacks reads as mixed.
    EXPECT_EQ(statuses_from_model(m, false, "boh").value("CA"), (StatoMappa{"lotw", 2}));
    // Satellites: one column, or all of them.
    EXPECT_EQ(statuses_from_model(m, false, "sat", QString("AO-91")).value("TX"), (StatoMappa{"work", 1}));
    EXPECT_EQ(statuses_from_model(m, false, "sat").value("TX"), (StatoMappa{"paper", 2}));
    EXPECT_EQ(statuses_from_model(m, false, "sat").value("CA"), (StatoMappa{"none", 0}));
    // The caller's functions are the ones used.
    int chiamate = 0;
    statuses_from_model(
        m, false, [&](const QList<AwardCell>& c) { ++chiamate; return any_cell(c); },
        [](const AwardCell& c, bool s) { return cell_status(c, s); }, [] { return _newcell(); });
    EXPECT_EQ(chiamate, 50);
}

TEST_F(AwardMap, WajaMapCarriesTheCreditOfItsOutlines) {
    struct Caso { const char* lingua; bool testi; double top, piede; };
    const Caso casi[] = {{"IT", true, 96, 26}, {"IT", false, 20, 8}, {"EN", true, 96, 26}, {"EN", false, 20, 8}};
    for (const Caso& c : casi) {
        SCOPED_TRACE(testing::Message() << c.lingua << " " << c.testi);
        imposta_lingua(c.lingua);
        const auto e = elementi(render_svg("WAJA", {}, c.testi ? "IK1AAA — WAJA" : "", "", std::nullopt, std::nullopt,
                                           c.testi ? "piede" : ""));
        QList<Elemento> crediti;
        for (const auto& t : di_tipo(e, "text"))
            if (t.testo.contains("@svg-maps/japan 2.0.0")) crediti << t;
        ASSERT_EQ(crediti.size(), 1);
        const Elemento& t = crediti[0];
        EXPECT_EQ(t.testo, T("map_credito_waja"));
        for (const char* parte : {"Victor Cazanave", "CC BY 4.0", "creativecommons.org/licenses/by/4.0"})
            EXPECT_TRUE(t.testo.contains(parte)) << parte;
        // Under the legend's swatches, above the footer, inside the page.
        const double W = e[0].attr.value("width").toDouble(), H = e[0].attr.value("height").toDouble();
        const double y = t.attr.value("y").toDouble(), x = t.attr.value("x").toDouble();
        const double size = t.attr.value("font-size").toDouble();
        EXPECT_GT(y - size, c.top + 700 + 50);
        EXPECT_LT(y + 3, H - c.piede);
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(int(size));
        EXPECT_LT(x + QFontMetricsF(f).horizontalAdvance(t.testo), W - 26);
    }
    // Natural Earth is public domain: the other maps carry no credit line.
    for (const char* kind : {"WAS", "WAZ", "WAC"}) EXPECT_FALSE(render_svg(kind, {}).contains("@svg-maps")) << kind;
}
