#include "radio/coastlines.h"

namespace zok {

namespace {

#include "radio/coastlines_data.inc"

TabellaCoste costruisci() {
    TabellaCoste t;
    t.reserve(COSTE_N_LINEE);
    for (int i = 0; i < COSTE_N_LINEE; ++i) {
        PolilineaCosta linea;
        linea.reserve(COSTE_INIZI[i + 1] - COSTE_INIZI[i]);
        for (int k = COSTE_INIZI[i]; k < COSTE_INIZI[i + 1]; ++k)
            linea.push_back({COSTE_PUNTI[2 * k] / 10.0, COSTE_PUNTI[2 * k + 1] / 10.0});
        t.push_back(std::move(linea));
    }
    return t;
}

}  // namespace

const TabellaCoste COSTE = costruisci();

}  // namespace zok
