#pragma once

#include <json/value.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace wz3 {

class GameConfig;

// What the formation page works out before it writes a saved formation.

// One cached hero as the position drop-downs offer it.
struct HeroChoice {
    Json::Value baseId;
    std::string profession;
    // The hero's name with "(攻将)", "(辅将)" or "(守将)".
    std::string caption;
    bool mainGeneral = false;
};
// The cached heroes ("content"."heros"), in their order.
std::vector<HeroChoice> HeroChoices(const Json::Value& heros, const GameConfig& config);

// "(攻将)" for professions starting "ATTACK", "(辅将)" for "ASSIST", "(守将)" otherwise.
const char* ProfessionSuffix(const std::string& profession);

// Why a back-row position refuses a hero, given the hero in the front
// position of its column (null when that one is empty); nothing when it may
// stand there.
std::optional<std::string> BackRowRefusal(const HeroChoice* front, const HeroChoice& back);

// Why the tavern level of drop-down entry `index` cannot be chosen at the
// player's level; nothing when it can.
std::optional<std::string> TavernLevelRefusal(int index, int playerLevel);

// A saved formation: the six positions in grid order ("0,0" ... "2,1"), each
// the base id of its hero or -1, the main general's position and the index of
// the chosen skill in the main general's skill list.
Json::Value SavedFormation(const std::string& name, const std::array<Json::Value, 6>& positions,
                           const std::string& mainPosition, int skillIndex);
// Replaces the element of `list` with the formation's name, or appends it.
void PutFormation(Json::Value& list, const Json::Value& formation);

}  // namespace wz3
