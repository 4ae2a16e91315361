#pragma once

#include <string>
#include <string_view>

namespace wz3 {

// The bag's four kinds of item, by the item config's "type": goods ("道具",
// "ITEM"), materials ("材料", "MATERIAL"), gems ("宝石", types starting "GEM"
// or "DRAGON") and equipment ("装备": the weapons and the other slots).
// Empty for a type of none of them.
std::string_view ItemKindWord(std::string_view type);
bool IsEquipmentKind(std::string_view type);

}  // namespace wz3
