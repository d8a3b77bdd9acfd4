#pragma once
// The program's palette, named by role. Every token is a pair: the colour for
// the light appearance, then the colour for the dark one. Windows never name a
// hue for these roles; they name the token and let the ThemeManager pick.

#include <QString>

namespace zok::theme {

struct Token {
    const char* chiaro;
    const char* scuro;
    // The variant for one appearance.
    QString per(bool scuro_attivo) const { return QString::fromLatin1(scuro_attivo ? scuro : chiaro); }
};

inline constexpr Token BG{"#F4F7FB", "#0E1621"};
inline constexpr Token SURFACE{"#FFFFFF", "#16202E"};
inline constexpr Token CARD{"#EEF3F9", "#1C2838"};
inline constexpr Token LINE{"#D5DEE9", "#2A3A4E"};
inline constexpr Token TEXT{"#14202E", "#E6EDF5"};
inline constexpr Token TEXT_MUTED{"#5B6B7D", "#9FB0C3"};
inline constexpr Token PRIMARY{"#2F6BA6", "#3B82C4"};
inline constexpr Token PRIMARY_H{"#255A8D", "#2F6BA6"};
inline constexpr Token SECONDARY{"#556070", "#4A5568"};
inline constexpr Token SECONDARY_H{"#454E5C", "#3B4453"};
inline constexpr Token SUCCESS{"#2F855A", "#2F9E5E"};
inline constexpr Token SUCCESS_H{"#276749", "#27834D"};
inline constexpr Token DANGER{"#C53030", "#D8564C"};
inline constexpr Token DANGER_H{"#9B2626", "#C0463D"};
inline constexpr Token WARNING{"#C05621", "#E0A44A"};
inline constexpr Token WARNING_H{"#9C4419", "#C98F3B"};
inline constexpr Token ACCENT{"#0E7490", "#38BDC9"};
inline constexpr Token ACCENT_H{"#0B5E75", "#2FA6B1"};
inline constexpr Token OK_TEXT{"#2F855A", "#48D392"};
inline constexpr Token WARN_TEXT{"#C05621", "#F6AD55"};
inline constexpr Token LINK{"#2B6CB0", "#90CDF4"};

// Every token with its name, in table order.
struct Voce {
    const char* nome;
    Token token;
};
inline constexpr Voce TUTTI[] = {
    {"BG", BG}, {"SURFACE", SURFACE}, {"CARD", CARD}, {"LINE", LINE}, {"TEXT", TEXT},
    {"TEXT_MUTED", TEXT_MUTED}, {"PRIMARY", PRIMARY}, {"PRIMARY_H", PRIMARY_H},
    {"SECONDARY", SECONDARY}, {"SECONDARY_H", SECONDARY_H}, {"SUCCESS", SUCCESS},
    {"SUCCESS_H", SUCCESS_H}, {"DANGER", DANGER}, {"DANGER_H", DANGER_H}, {"WARNING", WARNING},
    {"WARNING_H", WARNING_H}, {"ACCENT", ACCENT}, {"ACCENT_H", ACCENT_H}, {"OK_TEXT", OK_TEXT},
    {"WARN_TEXT", WARN_TEXT}, {"LINK", LINK},
};

// One colour of a token, for surfaces that take a single colour (canvases,
// plots, PDF pages): the dark variant unless `scuro` is false.
QString solid(const Token& token, bool scuro = true);

inline constexpr const char* BG_DARK = BG.scuro;
inline constexpr const char* SURFACE_DARK = SURFACE.scuro;
inline constexpr const char* CARD_DARK = CARD.scuro;
inline constexpr const char* LINE_DARK = LINE.scuro;
inline constexpr const char* TEXT_DARK = TEXT.scuro;
inline constexpr const char* PRIMARY_DARK = PRIMARY.scuro;
inline constexpr const char* ACCENT_DARK = ACCENT.scuro;

}  // namespace zok::theme
