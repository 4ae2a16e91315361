#pragma once

#include <json/value.h>

#include <cstdint>
#include <optional>

namespace wz3 {

// The opponent the cross-server contest challenges next, from the free
// fighters of its opponent list ("freeFighters": entries with "free", "ko",
// "index" (the group 1..5), "fighter" (fight power) and "dId").
struct ArenaPick {
    Json::Value fighter;  // the chosen entry
    int32_t group = 0;
};

// Walks the groups 1..5 (5..1 when `backwards`) and stops at the first that
// holds a free opponent not beaten yet: there, the strongest one above the
// account's own power `ownPower` and the strongest other one (of power above
// 0) are the candidates, the first entry winning a tie; `preferStronger`
// takes the stronger candidate, otherwise the weaker, and either falls back
// on the other. Empty when no group holds one.
std::optional<ArenaPick> PickArenaOpponent(const Json::Value& freeFighters, int64_t ownPower,
                                           bool preferStronger, bool backwards);

}  // namespace wz3
