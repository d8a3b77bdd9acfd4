#pragma once
// A band map of n entries spread over the bands as in a contest hour: most on
// 40, 20 and 15 m, half of each band's in its lowest tenth (the CW and FT8
// segments, where entries crowd one another), marks of every kind and ages up
// to an hour. Calls from `calls` in turn, else K0X, K1X, ...

#include "net/dxcluster.h"

#include <QStringList>

namespace zok::test {

inline dxcluster::Bandmap bandmap_affollata(int n, qint64 adesso, const QStringList& calls = {}) {
    using namespace dxcluster;
    Bandmap bm;
    const QStringList bande = bande_filtro();
    const int peso[] = {2, 8, 1, 10, 3, 12, 4, 9, 2, 6, 3, 1, 1, 1};
    int totale = 0;
    for (int p : peso) totale += p;
    unsigned x = 12345;
    for (int i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        int r = int((x >> 8) % unsigned(totale)), b = 0;
        while (r >= peso[b]) r -= peso[b++];
        const auto intervallo = *intervallo_banda(bande[b]);
        x = x * 1103515245u + 12345u;
        const double f = (x >> 9) % 2 ? double((x >> 10) % 1000) / 10000.0 : double((x >> 10) % 1000) / 1000.0;
        VoceBandmap v;
        v.dx = calls.isEmpty() ? QStringLiteral("K%1X").arg(i) : calls[i % calls.size()];
        v.banda = bande[b];
        v.freq_khz = intervallo.da_khz + f * (intervallo.a_khz - intervallo.da_khz);
        v.ts = adesso - (i * 7) % 3500;
        v.status = i % 5 == 0 ? QStringLiteral("dxcc") : i % 5 == 1 ? QStringLiteral("slot") : QStringLiteral("norm");
        bm[chiave_bandmap(v.dx, v.banda)] = v;
    }
    return bm;
}

}  // namespace zok::test
