#pragma once
// The profile store's types, for headers that only name them: the JSON
// library's forward declarations, not the library itself.

#include <nlohmann/json_fwd.hpp>

namespace zok {

using ProfileRecord = nlohmann::ordered_json;  // one profile: key -> value
using Profili = nlohmann::ordered_json;        // profile name -> ProfileRecord, file order

}  // namespace zok
