#include "radio/coastlines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace zok;

namespace {

bool chiusa(const PolilineaCosta& l) { return l.front().lon == l.back().lon && l.front().lat == l.back().lat; }

// One decimal at most: ten times the value is a whole number.
bool un_decimale(double v) { return std::fabs(v * 10 - std::nearbyint(v * 10)) < 1e-9; }

}  // namespace

TEST(Coste, StrutturaDellaTabella) {
    ASSERT_EQ(COSTE.size(), 134u);
    size_t punti = 0, piu_lunga = 0, chiuse = 0, ripetuti = 0;
    double lon_min = 1e9, lon_max = -1e9, lat_min = 1e9, lat_max = -1e9;
    for (const PolilineaCosta& l : COSTE) {
        ASSERT_GE(l.size(), 2u);
        punti += l.size();
        piu_lunga = std::max(piu_lunga, l.size());
        if (chiusa(l)) ++chiuse;
        for (size_t i = 0; i < l.size(); ++i) {
            const PuntoCosta& p = l[i];
            EXPECT_TRUE(un_decimale(p.lon) && un_decimale(p.lat)) << p.lon << " " << p.lat;
            lon_min = std::min(lon_min, p.lon);
            lon_max = std::max(lon_max, p.lon);
            lat_min = std::min(lat_min, p.lat);
            lat_max = std::max(lat_max, p.lat);
            if (i == 0) continue;
            EXPECT_LE(std::fabs(p.lon - l[i - 1].lon), 180.0);
            if (p.lon == l[i - 1].lon && p.lat == l[i - 1].lat) ++ripetuti;
        }
    }
    EXPECT_EQ(punti, 5128u);
    EXPECT_EQ(piu_lunga, 693u);
    EXPECT_EQ(chiuse, 120u);
    EXPECT_EQ(ripetuti, 7u);  // left by the rounding, kept
    EXPECT_EQ(lon_min, -180.0);
    EXPECT_EQ(lon_max, 180.0);
    EXPECT_DOUBLE_EQ(lat_min, -85.6);
    EXPECT_DOUBLE_EQ(lat_max, 83.6);
}

TEST(Coste, LaCostaAntarticaVaDaMenoCentoottantaACentoottanta) {
    const auto it = std::find_if(COSTE.begin(), COSTE.end(), [](const PolilineaCosta& l) { return l.size() == 551; });
    ASSERT_NE(it, COSTE.end());
    EXPECT_FALSE(chiusa(*it));
    const double a = it->front().lon, b = it->back().lon;
    EXPECT_EQ(std::min(a, b), -180.0);
    EXPECT_EQ(std::max(a, b), 180.0);
    for (const PuntoCosta& p : *it) EXPECT_LT(p.lat, -60.0);
}
