#include "utils/distanza.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace zok;

// References from Python 3's math on a sphere of 6371 km between square
// centres (haversine distance, atan2 initial bearing).
TEST(Distanza, ReferenceTable) {
    struct Caso {
        const char* a;
        const char* b;
        double km, gradi;
        const char* testo_km;
        const char* testo_bearing;
    };
    const Caso casi[] = {
        {"JN61FV", "JO65", 1513.224551210623, 1.3040268112235367, "1.513 km", "1.3°  (N)"},
        {"jn45", " fn31pr ", 6295.907630252943, 297.8244329946674, "6.296 km", "297.8°  (WNW)"},
        {"JN61FV", "JN61FV", 0.0, 0.0, "0 km", "0.0°  (N)"},
        {"JO65", "JN61", 1556.7289730238224, 180.0, "1.557 km", "180.0°  (S)"},
        {"JN61", "QF56OD", 16278.25292459112, 90.72013976994401, "16.278 km", "90.7°  (E)"},
        {"AA00", "RR99", 19903.908805331695, 358.99996192934714, "19.904 km", "359.0°  (N)"},
        {"JN45", "JN46", 111.19492664455889, 0.0, "111 km", "0.0°  (N)"},
        // A hair west of north: one decimal rounds to the full circle, which reads as north.
        {"JN45MA", "JQ43LA", 3113.4609088713883, 359.94816447757523, "3.113 km", "359.9°  (N)"},
        {"JN45MA", "JQ45LS", 3419.246284186576, 359.95993807237215, "3.419 km", "0.0°  (N)"},
        {"JN45MA", "JR49LX", 4999.138579512737, 359.9999571169391, "4.999 km", "0.0°  (N)"},
        {"JN45AA12", "JN46", 0, 0, nullptr, nullptr},  // eight characters accepted
    };
    for (const Caso& c : casi) {
        const EsitoDistanza e = calcola_distanza(c.a, c.b);
        ASSERT_EQ(e.stato, EsitoDistanza::Ok) << c.a;
        ASSERT_TRUE(e.gradi.has_value());
        if (!c.testo_km) continue;
        EXPECT_EQ(e.distanza, c.testo_km) << c.a << " " << c.b;
        EXPECT_EQ(e.bearing, QString::fromUtf8(c.testo_bearing)) << c.a << " " << c.b;
        EXPECT_NEAR(*e.gradi, c.gradi, 1e-6) << c.a;
    }
}

TEST(Distanza, EntriesAndThousands) {
    EXPECT_EQ(calcola_distanza(" ", "").stato, EsitoDistanza::Vuoti);
    EXPECT_EQ(calcola_distanza(" ", "").distanza, "—");
    const EsitoDistanza uno = calcola_distanza("JN45", "  ");
    EXPECT_EQ(uno.stato, EsitoDistanza::UnoVuoto);
    EXPECT_TRUE(uno.distanza.isEmpty());  // the read-outs keep what they show
    for (const char* cattivo : {"JN45A", "ZZ00", "JN45AA1", "hello"}) {
        const EsitoDistanza e = calcola_distanza("JN45", cattivo);
        EXPECT_EQ(e.stato, EsitoDistanza::NonValido) << cattivo;
        EXPECT_EQ(e.distanza, "—");
        EXPECT_EQ(e.bearing, "—");
        EXPECT_FALSE(e.gradi);
    }
    EXPECT_EQ(testo_km(1234.6), "1.235 km");
    EXPECT_EQ(testo_km(999.4), "999 km");
    EXPECT_EQ(testo_km(1000), "1.000 km");
    EXPECT_EQ(testo_km(1234567.2), "1.234.567 km");
    EXPECT_EQ(testo_bearing(45), QStringLiteral("45.0°  (NE)"));
}

TEST(Distanza, CompassGeometry) {
    struct Caso {
        double gradi, x, y;
    };
    const Caso casi[] = {{0, 100, 42}, {90, 158, 100}, {180, 100, 158}, {270, 42, 100}, {45, 100 + 58 / std::sqrt(2.0), 100 - 58 / std::sqrt(2.0)}};
    for (const Caso& c : casi) {
        const QPointF p = punto_bussola(c.gradi, 58);
        EXPECT_NEAR(p.x(), c.x, 1e-9) << c.gradi;
        EXPECT_NEAR(p.y(), c.y, 1e-9) << c.gradi;
        const QPolygonF f = punta_freccia(c.gradi);
        ASSERT_EQ(f.size(), 4);
        EXPECT_NEAR(f[0].x(), c.x, 1e-9);
        EXPECT_NEAR(f[0].y(), c.y, 1e-9);
    }
    // north: wings 14 back and 5 to each side, neck 12 back
    const QPolygonF n = punta_freccia(0);
    EXPECT_NEAR(n[1].y(), 56, 1e-9);
    EXPECT_NEAR(std::abs(n[1].x() - 100), 5, 1e-9);
    EXPECT_NEAR(n[2].y(), 54, 1e-9);
    EXPECT_NEAR(n[2].x(), 100, 1e-9);
    EXPECT_NEAR(n[1].x() + n[3].x(), 200, 1e-9);
}
