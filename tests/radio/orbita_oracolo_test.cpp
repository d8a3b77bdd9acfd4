// Sub-points, look angles, events and whole pass lists of the satellite
// engine against python3-sgp4, through tests/tools/sgp4_oracolo.py, which
// makes the same frame choices.
#include "platform/clock.h"
#include "python_ref.h"
#include "radio/orbita.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <gtest/gtest.h>

using namespace zok;
using namespace zok::test;

namespace {

const QString ORACOLO = QStringLiteral(ZOK_TEST_DATA "/../tools/sgp4_oracolo.py");

struct SetTle {
    const char* nome;
    const char* l1;
    const char* l2;
};

// Amateur-like sets near one epoch, and real verification sets (a near-earth
// eccentric orbit and a 12 h resonant Molniya).
const SetTle SET[] = {
    {"ISS (ZARYA)", "1 25544U 98067A   25060.50000000  .00016717  00000-0  30171-3 0  9995",
     "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.49815368432198"},
    {"SO-50", "1 27607U 02058C   25060.25000000  .00000512  00000-0  78311-4 0  9999",
     "2 27607  64.5532 112.3456 0044982 201.2345 158.6789 14.81057623112235"},
    {"QO-100", "1 43700U 18090A   25060.00000000  .00000140  00000-0  00000-0 0  9990",
     "2 43700   0.0152 266.4567 0001872 172.3456 135.2222  1.00271240023454"},
    {"AO-7", "1 07530U 74089B   25060.40000000 -.00000031  00000-0  10000-3 0  9999",
     "2 07530 101.9912  52.1234 0012345 123.4567 236.7890 12.53687654123457"},
    {"VER-00005", "1 00005U 58002B   00179.78495062  .00000023  00000-0  28098-4 0  4753",
     "2 00005  34.2682 348.7242 1859667 331.7664  19.3264 10.82419157413667"},
    {"MOLNIYA 2-14", "1 08195U 75081A   06176.33215444  .00000099  00000-0  11873-3 0   813",
     "2 08195  64.1586 279.0717 6877146 264.7651  20.2257  2.00491383225656"},
};
constexpr int N_AMATORIALI = 4;  // the first four share an epoch

struct Luogo {
    const char* nome;
    double lat, lon, h_m;
};
// Centres of locators JN61, FN31 and QF56, and a high-latitude site.
const Luogo LUOGHI[] = {
    {"JN61", 41.5, 13.0, 0.0},
    {"FN31", 41.5, -73.0, 120.0},
    {"QF56", -33.5, 151.0, 40.0},
    {"Tromso", 69.65, 18.96, 100.0},
};

qint64 ms_di(const char* iso) { return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toMSecsSinceEpoch(); }

const qint64 T_AMATORIALI = ms_di("2025-03-01T12:00:00Z");
const qint64 T_VER5 = ms_di("2000-06-28T00:00:00Z");
const qint64 T_MOLNIYA = ms_di("2006-06-25T12:00:00Z");

class Oracolo : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!modulo_python_presente(QStringLiteral("sgp4"))) return;
        QJsonObject req;
        QJsonArray sats, oss;
        for (const auto& s : SET)
            sats.append(QJsonObject{{"nome", s.nome}, {"l1", s.l1}, {"l2", s.l2}});
        for (const auto& l : LUOGHI) oss.append(QJsonObject{{"lat", l.lat}, {"lon", l.lon}, {"h_m", l.h_m}});
        req["sats"] = sats;
        req["oss"] = oss;
        QJsonArray sub, vis, ev, pas;
        for (int s = 0; s < int(std::size(SET)); ++s) {
            const qint64 t0 = s < N_AMATORIALI ? T_AMATORIALI : (s == 4 ? T_VER5 : T_MOLNIYA);
            for (int k = 0; k < 12; ++k) {
                const qint64 ms = t0 + k * 3917123LL;  // odd steps, milliseconds included
                sub.append(QJsonObject{{"sat", s}, {"ms", double(ms)}});
                for (int o = 0; o < int(std::size(LUOGHI)); ++o)
                    vis.append(QJsonObject{{"sat", s}, {"oss", o}, {"ms", double(ms)}});
            }
        }
        // events over half a day for the near-earth sets and a whole day for the Molniya
        for (int o = 0; o < int(std::size(LUOGHI)); ++o) {
            for (int s : {0, 1, 3})
                ev.append(QJsonObject{{"sat", s}, {"oss", o}, {"ms0", double(T_AMATORIALI)},
                                      {"ms1", double(T_AMATORIALI + 12 * 3600000LL)}, {"soglia", 10.0}});
        }
        // high thresholds: short passes that peak between two samples must not be missed
        for (double soglia : {30.0, 45.0})
            ev.append(QJsonObject{{"sat", 0}, {"oss", 1}, {"ms0", double(T_AMATORIALI)},
                                  {"ms1", double(T_AMATORIALI + 48 * 3600000LL)}, {"soglia", soglia}});
        ev.append(QJsonObject{{"sat", 4}, {"oss", 0}, {"ms0", double(T_VER5)},
                              {"ms1", double(T_VER5 + 12 * 3600000LL)}, {"soglia", 5.0}});
        ev.append(QJsonObject{{"sat", 5}, {"oss", 3}, {"ms0", double(T_MOLNIYA)},
                              {"ms1", double(T_MOLNIYA + 24 * 3600000LL)}, {"soglia", 0.0}});
        for (int o : {0, 3})
            pas.append(QJsonObject{{"oss", o}, {"ms0", double(T_AMATORIALI)}, {"ore", 12.0}, {"soglia", 10.0},
                                   {"sats", QJsonArray{0, 1, 2, 3}}});
        req["subpoint"] = sub;
        req["vista"] = vis;
        req["eventi"] = ev;
        req["passaggi"] = pas;
        const auto e = esegui_python({ORACOLO}, QJsonDocument(req).toJson(QJsonDocument::Compact));
        if (!e || e->codice != 0) {
            errore = e ? QString::fromUtf8(e->err) : QStringLiteral("python3 did not run");
            return;
        }
        richiesta = new QJsonObject(req);
        risposta = new QJsonObject(QJsonDocument::fromJson(e->out).object());
    }
    static void TearDownTestSuite() {
        delete richiesta;
        delete risposta;
        richiesta = risposta = nullptr;
    }
    void SetUp() override {
        if (!risposta && errore.isEmpty())
            GTEST_SKIP() << "python3-sgp4 is not installed (scripts/install-deps.sh installs it)";
        ASSERT_TRUE(errore.isEmpty()) << errore.toStdString();
        for (const auto& s : SET) {
            QString err;
            auto p = crea_satellite(QString::fromLatin1(s.nome), QString::fromLatin1(s.l1), QString::fromLatin1(s.l2), &err);
            ASSERT_TRUE(p) << s.nome << ": " << err.toStdString();
            sat << p;
        }
    }

    static inline QJsonObject* richiesta = nullptr;
    static inline QJsonObject* risposta = nullptr;
    static inline QString errore;
    QList<SatellitePtr> sat;
};

// Difference of two angles in degrees, on the circle.
double diff_angolo(double a, double b) { return std::fabs(std::remainder(a - b, 360.0)); }

}  // namespace

TEST_F(Oracolo, EpochsAreReadAsTheReferenceReadsThem) {
    const QJsonArray ep = (*risposta)["epoche"].toArray();
    for (int s = 0; s < sat.size(); ++s) {
        EXPECT_EQ(sat[s]->rec.jdsatepoch, ep[s].toArray()[0].toDouble()) << SET[s].nome;
        EXPECT_NEAR(sat[s]->rec.jdsatepochF, ep[s].toArray()[1].toDouble(), 1e-13) << SET[s].nome;
    }
}

TEST_F(Oracolo, SubPointsMatch) {
    const QJsonArray q = (*richiesta)["subpoint"].toArray();
    const QJsonArray a = (*risposta)["subpoint"].toArray();
    ASSERT_EQ(q.size(), a.size());
    for (int i = 0; i < q.size(); ++i) {
        const int s = q[i]["sat"].toInt();
        const QDateTime t = QDateTime::fromMSecsSinceEpoch(qint64(q[i]["ms"].toDouble()), Qt::UTC);
        const auto p = subpoint(*sat[s], t);
        ASSERT_TRUE(p);
        const QJsonArray e = a[i].toArray();
        EXPECT_NEAR(p->lat, e[0].toDouble(), 1e-6) << SET[s].nome << " " << t.toString(Qt::ISODateWithMs).toStdString();
        EXPECT_LE(diff_angolo(p->lon, e[1].toDouble()), 1e-6) << SET[s].nome;
        EXPECT_NEAR(p->alt_km, e[2].toDouble(), 1e-6) << SET[s].nome;
        EXPECT_GE(p->lon, -180.0);
        EXPECT_LE(p->lon, 180.0);
    }
}

TEST_F(Oracolo, LookAnglesMatch) {
    const QJsonArray q = (*richiesta)["vista"].toArray();
    const QJsonArray a = (*risposta)["vista"].toArray();
    ASSERT_EQ(q.size(), a.size());
    for (int i = 0; i < q.size(); ++i) {
        const int s = q[i]["sat"].toInt(), o = q[i]["oss"].toInt();
        const auto oss = Osservatore::da_gradi(LUOGHI[o].lat, LUOGHI[o].lon, LUOGHI[o].h_m);
        const auto v = vista(*sat[s], oss, Istante::da_msecs(qint64(q[i]["ms"].toDouble())));
        ASSERT_TRUE(v);
        const QJsonArray e = a[i].toArray();
        EXPECT_NEAR(v->el, e[0].toDouble(), 1e-5) << SET[s].nome << " " << LUOGHI[o].nome;
        EXPECT_LE(diff_angolo(v->az, e[1].toDouble()), 1e-5) << SET[s].nome << " " << LUOGHI[o].nome;
        EXPECT_NEAR(v->dist_km, e[2].toDouble(), 1e-5) << SET[s].nome << " " << LUOGHI[o].nome;
        EXPECT_GE(v->az, 0.0);
        EXPECT_LT(v->az, 360.0);
    }
}

TEST_F(Oracolo, EventsMatch) {
    const QJsonArray q = (*richiesta)["eventi"].toArray();
    const QJsonArray a = (*risposta)["eventi"].toArray();
    int confrontati = 0;
    for (int i = 0; i < q.size(); ++i) {
        const int s = q[i]["sat"].toInt(), o = q[i]["oss"].toInt();
        const double soglia = q[i]["soglia"].toDouble();
        const auto oss = Osservatore::da_gradi(LUOGHI[o].lat, LUOGHI[o].lon, LUOGHI[o].h_m);
        const Istante t0 = Istante::da_msecs(qint64(q[i]["ms0"].toDouble()));
        const Istante t1 = Istante::da_msecs(qint64(q[i]["ms1"].toDouble()));
        const auto ev = trova_eventi(*sat[s], oss, t0, t1, soglia);
        ASSERT_TRUE(ev);
        const QJsonArray atteso = a[i].toArray();
        const std::string dove = std::string(SET[s].nome) + " over " + LUOGHI[o].nome;
        ASSERT_EQ(int(ev->size()), atteso.size()) << dove;
        for (int k = 0; k < atteso.size(); ++k) {
            const QJsonArray e = atteso[k].toArray();
            const Istante te = Istante::da_msecs(0).piu_secondi(e[0].toDouble() / 1000.0);
            EXPECT_EQ((*ev)[k].tipo, e[1].toInt()) << dove << " event " << k;
            EXPECT_NEAR((*ev)[k].t.secondi_da(te), 0.0, 1.0) << dove << " event " << k;
            if ((*ev)[k].tipo == EVENTO_CULMINE) {
                const double el = vista(*sat[s], oss, (*ev)[k].t)->el;
                const double el_ref = vista(*sat[s], oss, te)->el;
                EXPECT_NEAR(el, el_ref, 0.01) << dove;
                EXPECT_GT(el_ref - soglia, 0.2) << dove << ": a grazing pass in the fixture";
            }
            ++confrontati;
        }
    }
    EXPECT_GT(confrontati, 20);
}

TEST_F(Oracolo, PassListsMatch) {
    const QJsonArray q = (*richiesta)["passaggi"].toArray();
    const QJsonArray a = (*risposta)["passaggi"].toArray();
    MappaSatelliti mappa;
    for (int s = 0; s < N_AMATORIALI; ++s) mappa.inserisci(sat[s]);
    for (int i = 0; i < q.size(); ++i) {
        const int o = q[i]["oss"].toInt();
        OrologioFisso clock(QDateTime::fromMSecsSinceEpoch(qint64(q[i]["ms0"].toDouble()), Qt::UTC));
        imposta_orologio(&clock);
        const auto nostri = prossimi_passaggi(mappa, LUOGHI[o].lat, LUOGHI[o].lon, LUOGHI[o].h_m,
                                              q[i]["ore"].toDouble(), q[i]["soglia"].toDouble());
        imposta_orologio(nullptr);
        const QJsonArray attesi = a[i].toArray();
        ASSERT_EQ(nostri.size(), attesi.size()) << LUOGHI[o].nome;
        ASSERT_GE(nostri.size(), 2) << LUOGHI[o].nome;
        for (int k = 0; k < nostri.size(); ++k) {
            const auto& p = nostri[k];
            const QJsonObject e = attesi[k].toObject();
            const std::string dove = std::string(LUOGHI[o].nome) + " pass " + std::to_string(k);
            EXPECT_EQ(p.sat, e["sat"].toString()) << dove;
            EXPECT_NEAR(double(p.aos.toMSecsSinceEpoch()), e["aos"].toDouble(), 1000.0) << dove;
            EXPECT_NEAR(double(p.max.toMSecsSinceEpoch()), e["max"].toDouble(), 1000.0) << dove;
            EXPECT_NEAR(double(p.los.toMSecsSinceEpoch()), e["los"].toDouble(), 1000.0) << dove;
            EXPECT_NEAR(p.el_max, e["el_max"].toDouble(), 0.1) << dove;
            EXPECT_LE(diff_angolo(p.az_aos, e["az_aos"].toDouble()), 0.1) << dove;
            EXPECT_LE(diff_angolo(p.az_max, e["az_max"].toDouble()), 0.1) << dove;
            EXPECT_LE(diff_angolo(p.az_los, e["az_los"].toDouble()), 0.1) << dove;
            EXPECT_NEAR(p.durata_min, e["durata_min"].toDouble(), 0.1) << dove;
            EXPECT_GT(e["el_max_esatta"].toDouble() - 10.0, 0.2) << dove << ": a grazing pass in the fixture";
            EXPECT_EQ(p.aos.timeSpec(), Qt::UTC);
            // rounded to one decimal
            EXPECT_DOUBLE_EQ(p.el_max, std::nearbyint(p.el_max * 10) / 10);
        }
    }
}
