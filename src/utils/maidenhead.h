#pragma once
// Maidenhead locators: the centre of a locator, distance and bearing between
// two locators, the compass point of a bearing, and the first locator in a text.

#include "utils/errore.h"

#include <QString>
#include <utility>

namespace zok {

// Raised for a locator of the wrong length or one that does not name a place.
// Its text is one of the two fixed messages "Locator deve avere 4, 6 o 8
// caratteri" and "Locator non valido".
class ErroreLocator : public ErroreZok {
public:
    using ErroreZok::ErroreZok;
};

// (latitude, longitude) in decimal degrees of the centre of the square,
// subsquare or extended square named by a 4, 6 or 8 character locator.
// Case and surrounding blanks are ignored. Throws ErroreLocator.
std::pair<double, double> locator_to_latlon(const QString& locator);

// (great-circle distance in km, initial bearing in degrees 0 <= b < 360) from
// the centre of loc1 to the centre of loc2. Throws ErroreLocator.
std::pair<double, double> distanza_bearing(const QString& loc1, const QString& loc2);

// One of the 16 compass points ("N", "NNE", ... "NNW") for a bearing in
// degrees; any finite value, negative or above 360 included. A bearing that
// is not a number gives empty text.
QString bearing_to_compass(double bearing);

// The first six-character locator standing as a word of its own in the text,
// else the first such four-character one, upper-case; else empty text.
QString estrai_locator_da_testo(const QString& testo);

}  // namespace zok
