#pragma once

#include <json/value.h>

#include <cstdint>

namespace wz3 {

// The kinds of the game's reward system, by the number the server sends in
// "type"."ordinal".
enum class RewardKind : int32_t {
    EXP = 0,
    CURRENCY = 1,
    ITEM = 2,
    EQUIP = 3,
    TREASURE = 4,
    HERO = 5,
    ACTION_POINT = 6,
    SKILL = 7,
    RIDING = 8,
    DAILY = 9,
    TITLE = 10,
    SOUL = 11,
    GROW = 12,
    VIP = 13,
    SPEED = 14,
    EXPVIP = 15,
    TACTICS_BOOK = 16,
    TACTICS_EXP = 17,
    MEDAL = 18,
    BUFF = 19,
    SCORE = 20,
};

// The kind number of a reward or cost entry: a text "type" is one of the
// kind names (exact, case-sensitive; -1 for any other text), any other
// "type" gives its "ordinal" read as an integer (0 when missing).
int32_t RewardKindOf(const Json::Value& entry);

}  // namespace wz3
