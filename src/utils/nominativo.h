#pragma once
// Callsign helpers shared by the log tools and the live windows.

#include <QString>

namespace zok {

// The base of a callsign: upper-cased and trimmed; with "/", the longest part
// holding a digit (the first of equal length); otherwise the whole text.
// "PJ4/K1ABC" -> "K1ABC", "K1ABC/P" -> "K1ABC", "AB/CD" -> "AB/CD".
QString _call_base(const QString& call);

}  // namespace zok
