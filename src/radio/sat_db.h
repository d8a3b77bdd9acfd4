#pragma once
// The amateur satellites the log knows: uplink and downlink bands and
// frequencies, mode and transponder type, and the recognition of a satellite
// name in its usual written forms.

#include <QHash>
#include <QRegularExpression>
#include <QString>
#include <array>
#include <optional>
#include <string_view>

namespace zok {

// One satellite, as handed to callers (a copy they may change).
struct SatelliteInfo {
    QString up_band;  // ADIF band of the uplink (transmit), e.g. "2m"
    QString up_freq;  // MHz, three decimals
    QString dn_band;  // ADIF band of the downlink (receive)
    QString dn_freq;
    QString mode;     // "V/U", "U/V", "S/X"
    QString tipo;     // "FM" or "Lineare"
    QString nome;     // canonical name
    bool operator==(const SatelliteInfo&) const = default;
};

namespace sat_db {

struct RigaSat {
    std::string_view nome;
    std::string_view up_band, up_freq, dn_band, dn_freq, mode, tipo;
};

struct AliasSat {
    std::string_view alias;
    std::string_view nome;
};

extern const std::array<RigaSat, 11> SAT_DB;
extern const std::array<AliasSat, 11> _ALIAS;

// The name trimmed, upper-cased, without white space and hyphens.
QString _compatta(const QString& nome);

// The QO-100 designations (QO-100, ES'HAIL-2A, ESHAILSAT 2, ...), whole name,
// case ignored, an optional parenthesised remark allowed after it.
const QRegularExpression& _QO100_RE();

// Canonical name of a satellite of SAT_DB, or no value.
std::optional<QString> normalizza(const QString& nome);
// A fresh copy of the satellite's row, or no value.
std::optional<SatelliteInfo> info(const QString& nome);
// Uplink band of the satellite, or empty text.
QString banda_uplink(const QString& nome);

}  // namespace sat_db

// The older satellite list of the main window, consulted after SAT_DB.
struct SatBanda {
    std::string_view nome;
    std::string_view banda;
};
extern const std::array<SatBanda, 11> _SAT_BAND;

// Each name of _SAT_BAND without blanks and hyphens, to the name itself.
const QHash<QString, QString>& _SAT_NOME_CANONICO();

// Same pattern as sat_db::_QO100_RE().
const QRegularExpression& _QO100_VARIANTI();

// Canonical name through SAT_DB, then QO-100, then the older list (vo52 gives
// "VO-52"); no value otherwise.
std::optional<QString> _normalizza_nome_satellite(const QString& sat_name);
// Same as sat_db::info.
std::optional<SatelliteInfo> _info_satellite(const QString& sat_name);
// Uplink band through SAT_DB, then the older list by exact upper-case name;
// empty text otherwise.
QString _banda_da_satellite(const QString& sat_name);

}  // namespace zok
