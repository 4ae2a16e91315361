#pragma once

#include <json/value.h>

#include <cstdint>

#include "world/PlayerModel.h"

namespace wz3::sim {

// The pass-the-gates board's day: nine rolls, one more for every corps
// member's roll taken up, and the help given and received.
inline constexpr int32_t kGatesRollsPerDay = 9;

// Starts the board's day `day` (RewardDay's LocalDay) when it has not begun:
// the rolls and the help of the day before are gone, and the veterans of the
// player's corps have each rolled for the player.
void BeginGatesDay(SimPlayer& player, int64_t day);
// The rolls the player may make today.
int32_t GatesRollsAllowed(const SimPlayer& player);
// A help record as the game shows it: {"id","name","state"}.
Json::Value HelpRecordJson(const SimHelpRecord& record);
// "dailyLog" of the player data: "goTimes", "accpetsRecord", "givesRecord".
Json::Value GatesDailyLog(const SimPlayer& player);

}  // namespace wz3::sim
