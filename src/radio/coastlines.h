#pragma once
// The world's coastlines at low resolution (Natural Earth, 1:110 million),
// drawn as a background by the satellite map and the award maps. Read only.

#include <vector>

namespace zok {

struct PuntoCosta {
    double lon;  // degrees, -180..180
    double lat;  // degrees
};
// At least two points; a closed ring repeats its first point at the end.
using PolilineaCosta = std::vector<PuntoCosta>;
using TabellaCoste = std::vector<PolilineaCosta>;

// 134 polylines, 5,128 points, in the order of the source. Coasts crossing
// the 180th meridian are cut there, so no segment spans more than 180°.
extern const TabellaCoste COSTE;

}  // namespace zok
