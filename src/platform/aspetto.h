#pragma once
// Whether the desktop asks for a dark appearance ("System" follows it).
// Qt 6.4 cannot tell, so the platform layer reads the desktop's own settings.

#include <QString>

namespace zok {

// Linux: GTK_THEME, then the GTK 4/3 settings.ini and the KDE colour scheme in
// the user's config folder; light when none says dark. Windows: the
// personalisation setting of the registry.
bool sistema_scuro();

// The same reading on a given config folder and GTK_THEME value (tests).
bool sistema_scuro_da(const QString& cartella_config, const QString& gtk_theme);

}  // namespace zok
