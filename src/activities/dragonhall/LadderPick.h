#pragma once

#include <json/value.h>

#include <cstdint>
#include <optional>

namespace wz3 {

// Which entry of the dragon hall's challenge list (entries with "number",
// the rank) the automatic challenge takes when no listed player is found,
// by the page's position choice "jzld"."pos":
//   5: the second to last entry;  4: the first entry;
//   0..3: from the account's own slot (the last entry whose rank is not above
//   the list's last rank, walking from the top) two up, one up, itself or
//   one down, kept within the first four entries.
// Empty for an empty list. The index always names an entry of the list.
std::optional<Json::ArrayIndex> PickLadderIndex(const Json::Value& list, int32_t pos);

}  // namespace wz3
