#pragma once
// The data folder and the settings file impostazioni.json.
// (Minimal form: the data folder only.)

#include <QString>

namespace zok {

// The program folder when a probe file can be written there, else ADIF_ZOK in
// the application-data folder, else .adif_zok in the home folder.
QString cartella_dati();

}  // namespace zok
