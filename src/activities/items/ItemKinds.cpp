/*
 * Maps an item config type to the bag page's kind word; the ten equipment slot names are matched
 * exactly and case-sensitively.
 */
#include "activities/items/ItemKinds.h"

#include <algorithm>
#include <array>

namespace wz3 {

namespace {

constexpr std::array<std::string_view, 10> kEquipmentSlots = {
    "SWORD", "BOW", "FAN", "HELMET", "CLOTHES", "BELT", "SHOES", "NECKLACE", "PENDANT", "RING"};

}  // namespace

bool IsEquipmentKind(std::string_view type) {
    return std::find(kEquipmentSlots.begin(), kEquipmentSlots.end(), type) !=
           kEquipmentSlots.end();
}

std::string_view ItemKindWord(std::string_view type) {
    if (type == "ITEM") return "道具";
    if (type == "MATERIAL") return "材料";
    // Gems match by prefix, so any type beginning with "GEM" or "DRAGON" counts.
    if (type.starts_with("GEM") || type.starts_with("DRAGON")) return "宝石";
    if (IsEquipmentKind(type)) return "装备";
    return {};
}

}  // namespace wz3
