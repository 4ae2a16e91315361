#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>

namespace wz3 {

class GameConfig;

// The clock times at which the dungeon driver starts nothing: the hours of
// the day's group events (server clock, hour and minute, bounds included).
bool DungeonBlockedAt(int hour, int minute);

// The highest dungeon the game data opens at `level` (the first of the
// highest level in the table's order), empty when none is open.
std::string NewestDungeon(const GameConfig& config, int32_t level);

// The pause after a fight: the single-battle break of the game data, by the
// fight's action count when the break is real time, else fixed.
int32_t BattleCooldownMs(const GameConfig& config, const Json::Value& reports, int32_t level,
                         int32_t vip);

}  // namespace wz3
