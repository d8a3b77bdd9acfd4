#pragma once
// Qt's own texts (the standard buttons, the file chooser) in the program's
// language.

#include <QString>

namespace zok {

// Installs Qt's translation for `lingua` ("IT", "EN", ...) in place of the one
// installed before; English needs none. True when a translation is in force
// afterwards; false for English or when the translation file is missing.
bool installa_traduzioni_qt(const QString& lingua);

// The folder holding Qt's translation files.
QString cartella_traduzioni_qt();

}  // namespace zok
