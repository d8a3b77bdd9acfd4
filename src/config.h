#pragma once
// Program constants, the Italian/English text table and the language switch.

#include <QString>
#include <QStringList>
#include <initializer_list>
#include <string_view>
#include <type_traits>

namespace zok {

inline const QString VERSIONE = QStringLiteral("2.6");
inline const QString BUILD_DATE = QStringLiteral("2026-09-01-1");
inline const QString APP_TITOLO = QStringLiteral("ADIF ZOK ") + VERSIONE;
inline const QString PROGRAMID_ADIF = QStringLiteral("ADIF_ZOK_") + VERSIONE;
// The program's web site and the path of the user manual on it.
inline const QString SITO_WEB = QStringLiteral("https://www.adifzok.it");
inline const QString PAGINA_MANUALE = QStringLiteral("/manuale-adif-zok/");

// One named value for a placeholder "{nome}" of a text.
struct ArgT {
    const char* nome;
    QString testo;
    ArgT(const char* n, const QString& v) : nome(n), testo(v) {}
    ArgT(const char* n, const char* v) : nome(n), testo(QString::fromUtf8(v)) {}
    template <typename I, std::enable_if_t<std::is_integral_v<I>, int> = 0>
    ArgT(const char* n, I v) : nome(n), testo(QString::number(v)) {}
    ArgT(const char* n, double v);
};

// The text of `chiave` in the current language, else in Italian, else the key
// itself. With values, every placeholder named by a value is filled; without
// values the stored text comes back unchanged, braces included.
QString T(std::string_view chiave, std::initializer_list<ArgT> valori = {});

// List-valued entries (the month names): the list in the current language.
QStringList T_lista(std::string_view chiave);

// Whether the table has an entry for `chiave` (the re-labelling after a
// language switch asks before touching a widget).
bool ha_testo(std::string_view chiave);

// Number of entries in the table, the menu builder's two included once added.
int numero_testi();

// Every key of the table, in table order (for the table's own checks).
QStringList chiavi_testi();
// The stored text of a key in one language ("IT" or "EN"), no fallback.
QString testo_grezzo(std::string_view chiave, const char* lingua);

// The menu bar builder adds its two entries once; they are missing until then.
void aggiungi_testi_menu();

// Current language ("IT" at start). Any other code than "IT" and "EN" reads
// every text in Italian. Safe to call from any thread.
void imposta_lingua(const QString& lang);
QString LINGUA();

}  // namespace zok

#include "config_dxcc.h"

// The locator helpers are reachable from here as well.
#include "utils/maidenhead.h"
