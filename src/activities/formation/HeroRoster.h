#pragma once

#include <json/value.h>

#include <array>
#include <string>

namespace wz3 {

class GameConfig;

// The grid positions, front row ("前军") then back row ("后军"); every walk
// over the positions goes in this order.
inline constexpr std::array<const char*, 6> kGridPositions = {"0,0", "1,0", "2,0",
                                                              "0,1", "1,1", "2,1"};
inline constexpr size_t kFrontCount = 3;

// A formation's "point" value holds a hero: anything but -1 (or nothing).
bool HoldsHero(const Json::Value& pointValue);
// Two ids name the same thing, whether written as text or as a number.
bool SameId(const Json::Value& a, const Json::Value& b);

// The cached heroes ("content"."heros") as the formation code reads them.
bool IsMainGeneral(const Json::Value& hero);
const Json::Value* FindHeroByBaseId(const Json::Value& heros, const Json::Value& baseId);
const Json::Value* FindHeroById(const Json::Value& heros, const Json::Value& id);
// The instance id of the hero with that base id, 0 when none is cached.
double InstanceIdOfBase(const Json::Value& heros, const Json::Value& baseId);

// The main general's active skill and skill list; when no hero is marked as
// the main general, the first hero's first skill and its list.
struct MainGeneralSkills {
    Json::Value current;
    Json::Value list;
    // The position of the current skill in the list, -1 when absent.
    int CurrentIndex() const;
};
MainGeneralSkills MainSkills(const Json::Value& heros);

// The item kind of a cached item or worn equipment: its configuration row's
// "type", or the record's own "type" text when the configuration lacks it.
std::string ItemKind(const GameConfig& config, const Json::Value& item);
bool IsWeaponKind(const std::string& kind);

}  // namespace wz3
