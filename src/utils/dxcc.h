#pragma once
// Callsign -> DXCC entity, through the prefix table of config.

#include "config_dxcc.h"

#include <QStringView>
#include <optional>
#include <string_view>

namespace zok {

// The DXCC entity of a callsign: the call is trimmed and upper-cased, only
// the part before the first "/" counts ("IK2ABC/P" -> "IK2ABC", "EA8/IK2ABC"
// -> "EA8"), and the longest prefix of it that is a key of the table wins.
// No value for an empty call or when no prefix matches. Never fails, whatever
// the input; pure-ASCII calls are looked up without allocating.
std::optional<DxccMatch> dxcc_da_nominativo(QStringView call) noexcept;
// The same for UTF-8 text.
std::optional<DxccMatch> dxcc_da_nominativo(std::string_view call_utf8) noexcept;
// A null pointer is a missing call: no value.
std::optional<DxccMatch> dxcc_da_nominativo(const char* call_utf8) noexcept;

}  // namespace zok
