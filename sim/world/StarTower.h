#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>
#include <vector>

#include "world/PlayerModel.h"

namespace wz3::sim {

// The general star's tower: five maps ("天覆阵", "地载阵", "风扬阵", "云垂阵",
// "龙飞阵") of eight floors, each floor nine cards laid face down. A floor
// hides one monster (two from the fourth floor, three on the eighth), two
// boxes, and cards that give the turn spent on them back. A floor is passed
// once its monsters have fallen; the last floor gives its reward once.
inline constexpr int32_t kStarMaps = 5;
inline constexpr int32_t kStarFloors = 8;
inline constexpr int32_t kStarCards = 9;
inline constexpr int32_t kStarBoxes = 2;
inline constexpr int32_t kStarFreeFlops = 10;  // a day's free turns
inline constexpr int32_t kStarResets = 1;      // a day's resets

// Starts the player's general-star day unless the counts are already that
// day's; counts set before the first request (day -1) are the day's own.
void BeginStarDay(SimGeneralStar& star, int64_t day);

// The cards of `floor` on `map` for the player, dealt the same way for the
// same player, day, map, floor and number of resets made.
std::vector<SimStarCard> DealStarFloor(int64_t playerId, int64_t day, int32_t map, int32_t floor,
                                       int32_t round);
// The map's floor, dealt on first sight.
SimStarFloor& StarFloorOf(SimGeneralStar& star, int64_t playerId, int32_t map);

// Monsters of the floor still standing, face down or not.
int32_t StarBossCount(const SimStarFloor& floor);
// Boxes of the floor not yet turned up.
int32_t StarBoxCount(const SimStarFloor& floor);

// The fight on which a monster of `floor` on `map` falls to a player of
// `level`: the first one for a player ten levels per floor ahead of it.
int32_t StarFightsToWin(int32_t level, int32_t map, int32_t floor);

// The floor's door as the game names it: the map, then the floor in two
// digits ("308": the eighth floor of the third map), so its last character
// tells the last floor.
std::string StarDoor(int32_t map, int32_t floor);

// A turned card as the floor shows it; null for one face down.
Json::Value StarCardJson(const SimStarCard& card, int32_t index);
// {"door","floor","bossCount","boxCount","cards":{"0":card or null,...}}.
Json::Value StarProgress(const SimStarFloor& floor, int32_t map);
// {"freeFlop","goldFlop","resetCount","searchCount"}.
Json::Value StarCounters(const SimGeneralStar& star);

}  // namespace wz3::sim
