#include "utils/maidenhead.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace zok;

namespace {

struct Centro {
    const char* loc;
    double lat;
    double lon;
};

QString errore_di(const char* loc) {
    try {
        locator_to_latlon(QString::fromUtf8(loc));
    } catch (const ErroreLocator& e) {
        return e.testo();
    }
    return QStringLiteral("(nessun errore)");
}

}  // namespace

TEST(Maidenhead, CentriDeiQuadrati) {
    const Centro casi[] = {
        {"JJ00", 0.5, 1.0},
        {"JJ00AA", 1.25 / 60, 2.5 / 60},
        {"jj00aa", 1.25 / 60, 2.5 / 60},
        {"  JN45  ", 45.5, 9.0},
        {"JN45AA", 45.0 + 1.25 / 60, 8.0 + 2.5 / 60},
        {"JN45XX", 45.0 + 23 / 24.0 + 1.25 / 60, 8.0 + 23 / 12.0 + 2.5 / 60},
        {"JN45AA00", 45.0 + 0.125 / 60, 8.0 + 0.25 / 60},
        {"JN45AA90", 45.0 + 0.125 / 60, 8.0 + 9 * 0.5 / 60 + 0.25 / 60},
        {"JN45AA09", 45.0 + 9 * 0.25 / 60 + 0.125 / 60, 8.0 + 0.25 / 60},
        {"AA00", -89.5, -179.0},
        {"RR99", 89.5, 179.0},
        {"RR99XX", 89.0 + 23 / 24.0 + 1.25 / 60, 178.0 + 23 / 12.0 + 2.5 / 60},
        {"FN31pr", 41.0 + 17 / 24.0 + 1.25 / 60, -74.0 + 15 / 12.0 + 2.5 / 60},
    };
    for (const auto& c : casi) {
        const auto [lat, lon] = locator_to_latlon(QString::fromUtf8(c.loc));
        EXPECT_NEAR(lat, c.lat, 1e-12) << c.loc;
        EXPECT_NEAR(lon, c.lon, 1e-12) << c.loc;
    }
}

TEST(Maidenhead, OttoCaratteriRestaNelSottoquadrato) {
    const auto [lat6, lon6] = locator_to_latlon(QStringLiteral("JN45EK"));
    const double lat0 = lat6 - 1.25 / 60, lon0 = lon6 - 2.5 / 60;  // south-west corner
    double prec = -1e9;
    for (int d = 0; d <= 9; ++d) {
        for (int e = 0; e <= 9; ++e) {
            const auto [lat, lon] = locator_to_latlon(QStringLiteral("JN45EK%1%2").arg(d).arg(e));
            EXPECT_GT(lat, lat0);
            EXPECT_LT(lat, lat0 + 2.5 / 60);
            EXPECT_GT(lon, lon0);
            EXPECT_LT(lon, lon0 + 5.0 / 60);
            if (e == 0) {
                if (d > 0) EXPECT_NEAR(lon - prec, 0.5 / 60, 1e-12);
                prec = lon;
            }
        }
    }
}

TEST(Maidenhead, LocatorNonValidi) {
    const QString lung = QStringLiteral("Locator deve avere 4, 6 o 8 caratteri");
    const QString non_valido = QStringLiteral("Locator non valido");
    EXPECT_EQ(errore_di(""), lung);
    EXPECT_EQ(errore_di("   "), lung);
    EXPECT_EQ(errore_di("JN4"), lung);
    EXPECT_EQ(errore_di("JN45A"), lung);
    EXPECT_EQ(errore_di("JN45AA0"), lung);
    EXPECT_EQ(errore_di("JN45AA0000"), lung);
    EXPECT_EQ(errore_di("JNAA"), non_valido);     // letters in the digit places
    EXPECT_EQ(errore_di("JN45AAB0"), non_valido);  // letter in the extended digits
    EXPECT_EQ(errore_di("SJ00"), non_valido);     // longitude beyond 180
    EXPECT_EQ(errore_di("ZZ00"), non_valido);
    EXPECT_EQ(errore_di("AS00"), non_valido);     // latitude beyond 90
    EXPECT_EQ(errore_di("12AB"), non_valido);
    EXPECT_EQ(errore_di("ÄÖ00"), non_valido);
    EXPECT_EQ(errore_di("JN4²"), non_valido);     // a superscript is no decimal digit
    // Subsquare letters are not held to A-X while the point stays on the globe.
    EXPECT_NO_THROW(locator_to_latlon(QStringLiteral("JN45ZZ")));
    EXPECT_THROW(distanza_bearing(QStringLiteral("JN45"), QStringLiteral("JN4")), ErroreLocator);
    EXPECT_THROW(distanza_bearing(QStringLiteral("XX"), QStringLiteral("JN45")), ErroreZok);
}

TEST(Maidenhead, DistanzaEBearing) {
    const double grado_km = 6371.0 * std::numbers::pi / 180.0;
    {
        const auto [d, b] = distanza_bearing(QStringLiteral("JN45"), QStringLiteral("jn45"));
        EXPECT_EQ(d, 0.0);
        EXPECT_EQ(b, 0.0);
    }
    {
        const auto [d, b] = distanza_bearing(QStringLiteral("JJ00"), QStringLiteral("JJ01"));
        EXPECT_NEAR(d, grado_km, 1e-9);
        EXPECT_NEAR(b, 0.0, 1e-9);
    }
    {
        const auto [d, b] = distanza_bearing(QStringLiteral("JJ00"), QStringLiteral("JJ10"));
        EXPECT_NEAR(d, 2 * grado_km * std::cos(0.5 * std::numbers::pi / 180), 0.01);
        EXPECT_NEAR(b, 90.0, 0.01);
    }
    {
        const auto [d, b] = distanza_bearing(QStringLiteral("JJ01"), QStringLiteral("JJ00"));
        EXPECT_NEAR(b, 180.0, 1e-9);
        EXPECT_NEAR(d, grado_km, 1e-9);
    }
    {
        const auto [d, b] = distanza_bearing(QStringLiteral("JJ10"), QStringLiteral("JJ00"));
        EXPECT_NEAR(b, 270.0, 0.01);
        EXPECT_GE(b, 0.0);
        EXPECT_LT(b, 360.0);
    }
    {  // Milan to New York: about 6393 km, bearing about 296
        const auto [d, b] = distanza_bearing(QStringLiteral("JN45"), QStringLiteral("FN30"));
        EXPECT_NEAR(d, 6392.99, 0.01);
        EXPECT_NEAR(b, 296, 3);
    }
}

TEST(Maidenhead, AntipodiNonDannoNaN) {
    // Opposite centres: rounding pushes the haversine term just past 1 for
    // pairs such as these; the distance is half the Earth's circumference.
    const char* coppie[][2] = {{"AA02", "JR07"}, {"JJ00", "AI09"}, {"JN45", "AE44"}, {"JN45AA", "AE44AX"}};
    for (const auto& c : coppie) {
        const auto [d, b] = distanza_bearing(QString::fromLatin1(c[0]), QString::fromLatin1(c[1]));
        EXPECT_TRUE(std::isfinite(d)) << c[0] << " " << c[1];
        EXPECT_TRUE(std::isfinite(b)) << c[0] << " " << c[1];
        EXPECT_NEAR(d, 6371.0 * std::numbers::pi, 60.0) << c[0] << " " << c[1];
        EXPECT_GE(b, 0.0);
        EXPECT_LT(b, 360.0);
    }
    const auto [d, b] = distanza_bearing(QStringLiteral("AA02"), QStringLiteral("JR07"));
    EXPECT_NEAR(d, 6371.0 * std::numbers::pi, 1e-6);
    (void)b;
}

TEST(Maidenhead, PuntiCardinali) {
    const std::pair<double, const char*> casi[] = {
        {0, "N"},       {359, "N"},     {11.25, "N"},  {11.26, "NNE"}, {33.75, "NE"},  {56.25, "NE"},
        {78.75, "E"},   {90, "E"},      {101.25, "E"}, {180, "S"},   {191.25, "S"},  {202.5, "SSW"},
        {348.75, "N"},  {337.5, "NNW"}, {326.25, "NW"}, {360, "N"},    {-20, "NNW"},   {-11.25, "N"},
        {-33.75, "NW"}, {720 + 90, "E"}, {1e12, "W"},
    };
    for (const auto& [b, atteso] : casi) EXPECT_EQ(bearing_to_compass(b), QString::fromLatin1(atteso)) << b;
    EXPECT_EQ(bearing_to_compass(std::nan("")), QString());
    EXPECT_EQ(bearing_to_compass(INFINITY), QString());
}

TEST(Maidenhead, LocatorNelTesto) {
    const std::pair<const char*, const char*> casi[] = {
        {"JN45 poi JN45AB", "JN45AB"},
        {"loc: jn45ab.", "JN45AB"},
        {"QTH Milano JN45", "JN45"},
        {"(JN45)", "JN45"},
        {"XJN45 JN45AB1", ""},        // glued to a letter, then to a digit
        {"JN45_", ""},
        {"JN45AB12", ""},             // eight characters are not found
        {"JN45ABC JN46", "JN46"},
        {"SN45AA", ""},               // field letter beyond R
        {"JN45YA JN46", "JN46"},      // subsquare letter beyond X
        {"éJN45", ""},                // a non-ASCII letter is a letter
        {"", ""},
        {"   ", ""},
    };
    for (const auto& [t, atteso] : casi)
        EXPECT_EQ(estrai_locator_da_testo(QString::fromUtf8(t)), QString::fromUtf8(atteso)) << t;
    EXPECT_EQ(estrai_locator_da_testo(QString()), QString());
    EXPECT_EQ(estrai_locator_da_testo(QString(100000, u'x') + QStringLiteral(" io91wm")), QStringLiteral("IO91WM"));
}
