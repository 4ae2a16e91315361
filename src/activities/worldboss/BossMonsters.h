#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>

namespace wz3 {

// The two monsters of the siege whose names mean something to the fight: the
// wolf riders have a finishing-blow threshold of their own, and the last boss
// ends the account's evening once it is met.
inline constexpr const char* kWolfRiderName = "南蛮狼骑";
inline constexpr const char* kLastBossName = "孟获";

// A monster record's members as the fight reads them.
int32_t MonsterHp(const Json::Value& monster);
int32_t MonsterHpMax(const Json::Value& monster);
bool MonsterIsBoss(const Json::Value& monster);

// The index of the first record of `list` whose "id" equals `id`; -1 when
// none does or `list` is no array.
int FindMonster(const Json::Value& list, const Json::Value& id);

// The page's hit point cell: "hp/hpMax(percent%)".
std::string HpCell(const Json::Value& monster);

// Which setting holds the finishing-blow threshold (in 万) for a monster.
const char* ThresholdKey(const Json::Value& monster, const std::string& name);

}  // namespace wz3
