#include "utils/maidenhead.h"

#include <QList>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace zok {

namespace {

const QString& msg_lunghezza() {
    static const QString m = QStringLiteral("Locator deve avere 4, 6 o 8 caratteri");
    return m;
}
const QString& msg_non_valido() {
    static const QString m = QStringLiteral("Locator non valido");
    return m;
}

// Letters count from 'A' by their character code; no range is enforced here,
// the bounds check on the final position catches what lies off the globe.
double lettera(char32_t c) { return static_cast<double>(static_cast<long long>(c) - 'A'); }

double cifra(char32_t c) {
    const int v = QChar::isDigit(c) ? QChar::digitValue(c) : -1;
    if (v < 0) throw ErroreLocator(msg_non_valido());
    return v;
}

constexpr double rad(double gradi) { return gradi * std::numbers::pi / 180.0; }

}  // namespace

std::pair<double, double> locator_to_latlon(const QString& locator) {
    const QList<uint> c = locator.trimmed().toUpper().toUcs4();
    const auto n = c.size();
    if (n != 4 && n != 6 && n != 8) throw ErroreLocator(msg_lunghezza());

    double lon = lettera(c[0]) * 20.0 - 180.0 + cifra(c[2]) * 2.0;
    double lat = lettera(c[1]) * 10.0 - 90.0 + cifra(c[3]) * 1.0;
    if (n == 4) {
        lon += 1.0;
        lat += 0.5;
    } else {
        lon += lettera(c[4]) / 12.0;
        lat += lettera(c[5]) / 24.0;
        if (n == 6) {
            lon += 2.5 / 60.0;
            lat += 1.25 / 60.0;
        } else {
            lon += cifra(c[6]) / 120.0;
            lat += cifra(c[7]) / 240.0;
            lon += 0.25 / 60.0;
            lat += 0.125 / 60.0;
        }
    }
    if (!(lon >= -180.0 && lon <= 180.0) || !(lat >= -90.0 && lat <= 90.0))
        throw ErroreLocator(msg_non_valido());
    return {lat, lon};
}

std::pair<double, double> distanza_bearing(const QString& loc1, const QString& loc2) {
    constexpr double R = 6371.0;
    const auto [lat1, lon1] = locator_to_latlon(loc1);
    const auto [lat2, lon2] = locator_to_latlon(loc2);
    const double phi1 = rad(lat1), phi2 = rad(lat2);
    const double dphi = rad(lat2 - lat1), dlambda = rad(lon2 - lon1);

    const double s1 = std::sin(dphi / 2.0), s2 = std::sin(dlambda / 2.0);
    double a = s1 * s1 + std::cos(phi1) * std::cos(phi2) * s2 * s2;
    // Rounding can push a a hair past 1 for antipodal points (or below 0):
    // bound it so the square roots stay real.
    a = std::clamp(a, 0.0, 1.0);
    const double c = 2.0 * std::atan2(std::sqrt(a), std::sqrt(1.0 - a));
    const double distanza = R * c;

    const double y = std::sin(dlambda) * std::cos(phi2);
    const double x = std::cos(phi1) * std::sin(phi2) - std::sin(phi1) * std::cos(phi2) * std::cos(dlambda);
    double bearing = std::fmod(std::atan2(y, x) * 180.0 / std::numbers::pi + 360.0, 360.0);
    if (bearing >= 360.0) bearing = 0.0;  // fmod of a value rounding to 360
    return {distanza, bearing};
}

QString bearing_to_compass(double bearing) {
    static const char* const punti[16] = {"N",  "NNE", "NE", "ENE", "E",  "ESE", "SE", "SSE",
                                          "S",  "SSW", "SW", "WSW", "W",  "WNW", "NW", "NNW"};
    if (!std::isfinite(bearing)) return {};
    // A whole turn is 16 steps, so reducing by 360 first keeps the parity of the
    // index (halves still go to the even point) and keeps huge values in range.
    const double ridotto = std::fmod(bearing, 360.0);
    long long indice = static_cast<long long>(std::nearbyint(ridotto / 22.5)) % 16;
    if (indice < 0) indice += 16;
    return QString::fromLatin1(punti[indice]);
}

QString estrai_locator_da_testo(const QString& testo) {
    static const QRegularExpression sei(QStringLiteral("(?<!\\w)[A-R]{2}[0-9]{2}[A-X]{2}(?!\\w)"),
                                        QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression quattro(QStringLiteral("(?<!\\w)[A-R]{2}[0-9]{2}(?!\\w)"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    const QString t = testo.toUpper();
    if (auto m = sei.match(t); m.hasMatch()) return m.captured(0);
    if (auto m = quattro.match(t); m.hasMatch()) return m.captured(0);
    return {};
}

}  // namespace zok
