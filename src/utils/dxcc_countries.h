#pragma once
// The DXCC entity list with zones: the source of the country pick lists and of
// the CQ and ITU zones of a country name. Fixed when the program is built.

#include <QLatin1StringView>
#include <QStringView>
#include <span>

namespace zok {

// One entity of the list. Every text is plain ASCII and may be empty where
// the list gives no value (zones of the large multi-zone countries).
struct EntitaDxcc {
    QLatin1StringView nome;        // e.g. "Fed. Republic of Germany"
    QLatin1StringView numero;      // DXCC number without leading zeros, "75"; "0" for "[None]"
    QLatin1StringView continente;  // "EU", "AS", "AF", "NA", "SA", "OC", "AN"; empty for "[None]"
    QLatin1StringView cq;          // CQ zone
    QLatin1StringView itu;         // ITU zone
};

// 347 entities in ascending character-code order of their names ("[None]"
// last). Some names differ from the prefix table's ("Reunion Is." here,
// "Reunion I." there); the two are not merged.
extern const std::span<const EntitaDxcc> DXCC_ENTITIES;

// The entity of exactly this name (case and blanks count); nullptr when the
// list has no such name.
const EntitaDxcc* cerca_entita_dxcc(QStringView nome) noexcept;

}  // namespace zok
