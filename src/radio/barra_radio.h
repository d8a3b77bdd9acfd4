#pragma once
// What the rig status bar shows for one poll, and how a rig reading fills the
// Add QSO window: pure functions, so every state is tested without a window.

#include "radio/rig_control.h"

#include <QString>
#include <QVariantMap>
#include <optional>

namespace zok {

// One reading of the rig: "hz" (VFO A), "modo", "banda" (lower case, empty
// when unknown), "hz_b", and "split" (the bar) or "modo_b" (the live display).
// A key without a value is left out; an empty map is no reading.
using RigReading = QVariantMap;

inline constexpr int RADIOBAR_PRIMO_MS = 1500;
inline constexpr int RADIOBAR_PERIODO_MS = 1000;
inline constexpr int RADIOBAR_DOPO_CLIC_MS = 150;
inline constexpr qint64 SPLIT_SOGLIA_HZ = 100;
inline constexpr qint64 QO100_UP_MIN_HZ = 2'400'000'000;
inline constexpr qint64 QO100_UP_MAX_HZ = 2'410'000'000;
inline constexpr qint64 QO100_OFFSET_HZ = 8'089'500'000;

inline const QString RADIOBAR_FREQ_VUOTA = QStringLiteral("—.—————");
inline const QString RADIOBAR_VERDE = QStringLiteral("#4ADE80");
inline const QString RADIOBAR_GRIGIO = QStringLiteral("#64748B");
inline const QString RADIOBAR_ARANCIO = QStringLiteral("#DD6B20");
inline const QString RADIOBAR_ROSA = QStringLiteral("#F472B6");

// What one poll read. `disponibile`: there is an active source and it is
// available (no rig call is made otherwise). `guasto`: reading A, B or the
// mode failed.
struct LetturaBarra {
    bool disponibile = false;
    HzOpt a, b;
    ModoOpt modo;
    std::optional<bool> split;  // is_split()'s answer; no value when it had none or failed
    bool guasto = false;
    QString backend;            // "omnirig", "sdrconsole", ...
    std::optional<QString> nome_cache;
    bool scuro = false;         // appearance, for the theme tokens
};

struct StatoBarra {
    QString colore_punto;
    QString nome;               // the cached rig name or "RADIO", in the dot colour
    QString freq;               // A in MHz
    QString colore_freq;
    QString modo;
    QString banda;
    bool split = false;
    QString badge;              // "SPLIT" or empty
    QString badge_sfondo;       // empty: no background
    QString btn_split_sfondo;
    QString btn_split_sotto;    // under the pointer
    bool mostra_b = false;      // separator, B caption and B value shown
    QString b_testo;
    QString b_colore;
    QString b_didascalia;
    QString b_colore_didascalia;
    QString a_didascalia = QStringLiteral("VFO-A");
    bool rx_calc = false;       // the B place shows the computed QO-100 downlink
    // The new _radiobar_ultimo, or no value when it keeps its last one.
    std::optional<RigReading> ultimo;
    // The rig name cache after the poll (forgotten without a source).
    std::optional<QString> nome_cache;
};

// Hz as MHz with five decimals, printf-style (14074000 gives "14.07400").
QString mhz_5(qint64 hz);
StatoBarra stato_barra(const LetturaBarra& l);

// --- filling the Add QSO window from a reading ---

// Hz as MHz with six decimals, trailing zeros and then a trailing point
// dropped (14074000 gives "14.074", 7000000 gives "7").
QString mhz_aq(qint64 hz);
// The log mode a rig mode sets in the Add QSO window, or no value: "USB-D"
// becomes the band plan's mode for `hz` when that is a mode other than USB,
// LSB, CW, AM and FM (else "FT8"); USB and LSB become SSB; only the log's
// fifteen rig-loggable modes are kept.
std::optional<QString> modo_aq(const QString& modo_radio, qint64 hz);

struct RiempimentoAq {
    QString freq;
    std::optional<QString> banda;
    std::optional<QString> modo;
};
// The fill of a reading, or no value when it has no frequency.
std::optional<RiempimentoAq> riempimento_aq(const RigReading& r);

// "hz" of a reading, or no value when missing or not above 0.
HzOpt hz_di(const RigReading& r, const char* chiave = "hz");

}  // namespace zok
