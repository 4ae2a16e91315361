#include "gamedata/RewardKind.h"

#include <array>
#include <string_view>

#include "gamedata/ConfigQueries.h"
#include "protocol/Json.h"

namespace wz3 {

namespace {

// The kind names in the program's own table order, beside their numbers.
constexpr std::array<std::string_view, 21> kNames = {
    "ACTION_POINT", "BUFF",  "SCORE",        "CURRENCY",    "DAILY", "EQUIP",    "EXP",
    "EXPVIP",       "GROW",  "HERO",         "ITEM",        "MEDAL", "RIDING",   "SKILL",
    "SOUL",         "SPEED", "TACTICS_BOOK", "TACTICS_EXP", "TITLE", "TREASURE", "VIP"};
constexpr std::array<int32_t, 21> kOrdinals = {6,  19, 20, 1,  9,  3,  0,  15, 12, 5, 2,
                                               18, 8,  7,  11, 14, 16, 17, 10, 4,  13};

}  // namespace

int32_t RewardKindOf(const Json::Value& entry) {
    const Json::Value& type = query::Member(entry, "type");
    if (!type.isString()) return AsInt(query::Member(type, "ordinal"));
    const std::string name = type.asString();
    // Searched from the last row to the first.
    for (size_t i = kNames.size(); i-- > 0;)
        if (kNames[i] == name) return kOrdinals[i];
    return -1;
}

}  // namespace wz3
