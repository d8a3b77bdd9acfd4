#pragma once
// Diagnostics: one logging category per area of the program, and one way to
// note an exception that is caught and not passed on, so that a rig bar or an
// upload that goes quiet leaves something to read.
//
// Warnings go to standard error; debug lines are off unless QT_LOGGING_RULES
// turns an area on, e.g. QT_LOGGING_RULES="zok.rig.debug=true". No line carries
// a credential or the query of an address.

#include <QLoggingCategory>
#include <QString>

namespace zok {

Q_DECLARE_LOGGING_CATEGORY(zok_log)     // "zok.log": the log, its files, imports, the safety copy
Q_DECLARE_LOGGING_CATEGORY(zok_rig)     // "zok.rig": rig control
Q_DECLARE_LOGGING_CATEGORY(zok_net)     // "zok.net": online services and lookups
Q_DECLARE_LOGGING_CATEGORY(zok_live)    // "zok.live": DX cluster and WSJT-X
Q_DECLARE_LOGGING_CATEGORY(zok_sat)     // "zok.sat": satellites, elements, passes
Q_DECLARE_LOGGING_CATEGORY(zok_pdf)     // "zok.pdf": reports, exports, PDF, QSL cards and labels
Q_DECLARE_LOGGING_CATEGORY(zok_awards)  // "zok.awards": awards, maps, diplomas
Q_DECLARE_LOGGING_CATEGORY(zok_gui)     // "zok.gui": windows, settings, profiles
Q_DECLARE_LOGGING_CATEGORY(zok_lavori)  // "zok.lavori": work done on worker threads

// Notes the exception being handled (call it inside a catch block): what was
// being done and what the exception said, as a warning of `area`. The same
// failure repeated by a periodic loop is noted once a minute, with how many
// times it happened meanwhile; one context says at most a few different
// failures a minute.
void nota_eccezione(const QLoggingCategory& area, const char* contesto);

// The same for a failure that is no exception: a time-out, a refused
// connection, an error answer. `cosa` may come from outside: it is cleaned
// as testo_diagnostica does.
void nota_guasto(const QLoggingCategory& area, const char* contesto, const QString& cosa);

// Forgets which failures were noted (for tests: each starts with none held back).
void dimentica_guasti_visti();

// A text fit for a log line: the query of every address in it is hidden
// ("https://host/path?…"), and so is any "password=", "key=" or similar value.
QString testo_diagnostica(const QString& testo);

}  // namespace zok
