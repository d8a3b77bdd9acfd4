#pragma once
// Built-in DXCC reference tables: callsign prefixes, the continent of a
// country name and the continent order of the DXCC summaries. All of them are
// fixed when the program is built and never change at run time.

#include <QLatin1StringView>
#include <QStringView>
#include <array>
#include <span>
#include <string_view>

namespace zok {

// The DXCC entity a callsign belongs to. The texts point into the built-in
// tables (plain ASCII) and stay valid for the whole run.
struct DxccMatch {
    QLatin1StringView entita;      // the prefix table's name, e.g. "Sardinia"
    QLatin1StringView dxcc;        // DXCC number as three digits, e.g. "225", "075", "001"
    QLatin1StringView continente;  // "EU", "AS", "AF", "NA", "SA" or "OC"
};

// One row of the prefix table: an upper-case prefix of 1 to 4 letters and
// digits and the entity it stands for.
struct PrefissoDxcc {
    QLatin1StringView prefisso;
    DxccMatch match;
};

// The prefix table, in the order its rows are written (grouped by continent).
// 405 prefixes, naming 250 entities.
extern const std::span<const PrefissoDxcc> DXCC_PREFIX_TABLE;

// The entity of a prefix that is a key of the table, exactly as given (upper
// case, no trimming); nullptr when the table has no such key.
const DxccMatch* cerca_prefisso_dxcc(std::string_view prefisso) noexcept;

// The distinct key lengths of the prefix table, longest first (4, 3, 2, 1).
extern const std::span<const int> _DXCC_PREFIX_LENGTHS;

// One row of the continent map: an upper-case country name and its continent
// ("EU", "NA", "SA", "AS", "AF", "OC" or "AN").
struct ContinentePaese {
    QLatin1StringView paese;
    QLatin1StringView continente;
};

// Country name in upper case -> continent; 310 names, in the order they are
// written (grouped by continent).
extern const std::span<const ContinentePaese> MAPPA_CONTINENTI_DXCC;

// The continent of a country name of the map, compared exactly (the callers
// trim and upper-case the country first); empty when the map lacks the name.
QLatin1StringView continente_da_mappa(QStringView paese) noexcept;

// Continent order of the DXCC summaries; "Altri" groups countries without a
// known continent.
extern const std::array<QLatin1StringView, 8> CONTINENTS_ORDER;

}  // namespace zok
