#include "utils/data_utc.h"

namespace zok {

std::optional<qint64> giorni_da_data(QStringView s) {
    if (s.size() != 8) return std::nullopt;
    int cifre[8];
    for (int i = 0; i < 8; ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9') return std::nullopt;
        cifre[i] = c - u'0';
    }
    const int y = cifre[0] * 1000 + cifre[1] * 100 + cifre[2] * 10 + cifre[3];
    const int m = cifre[4] * 10 + cifre[5];
    const int d = cifre[6] * 10 + cifre[7];
    if (y < 1 || m < 1 || m > 12 || d < 1) return std::nullopt;
    static const int lunghezza[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool bisestile = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (d > lunghezza[m - 1] + (m == 2 && bisestile ? 1 : 0)) return std::nullopt;
    // Days from civil (proleptic Gregorian).
    const qint64 yy = y - (m <= 2 ? 1 : 0);
    const qint64 era = (yy >= 0 ? yy : yy - 399) / 400;
    const qint64 yoe = yy - era * 400;
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

}  // namespace zok
