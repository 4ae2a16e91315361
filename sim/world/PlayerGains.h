#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>

#include "world/GameRules.h"
#include "world/PlayerModel.h"

namespace wz3::sim {

// Changes to a player that the game reports as reward or cost entries. Each
// changes the model and gives the entry with "contents" holding the new
// total, so that a client applying the entry ends with the world's value.

// {"type":"CURRENCY","code":0,...}: silver gained (or, with a negative
// amount, spent; the entry's amount is always the absolute value).
Json::Value ChangeSilver(SimPlayer& player, int64_t delta);
// {"type":"CURRENCY","code":1,...}: gold.
Json::Value ChangeGold(SimPlayer& player, int64_t delta);
// {"type":"CURRENCY","code":2|4|6,...}: coupons ("gift"), jade and honour.
Json::Value ChangeCoupons(SimPlayer& player, int64_t delta);
Json::Value ChangeJade(SimPlayer& player, int64_t delta);
Json::Value ChangeHonour(SimPlayer& player, int64_t delta);
// {"type":"ACTION_POINT","code":0,...}: stamina.
Json::Value ChangeStamina(SimPlayer& player, int32_t delta);
// {"type":"ACTION_POINT","code":3,...}: energy ("精力", "chakura").
Json::Value ChangeVigour(SimPlayer& player, int32_t delta);
// {"type":"EXP",...,"contents":{"level","exp"}}: experience, with the level
// ups it brings (experience counts within the level, as the status line shows
// it against the level's need).
Json::Value GainExp(SimPlayer& player, const GameRules& rules, int64_t amount);
// {"type":"ITEM","code":id,...,"contents":[change]}: a new stack ("ADD") or
// a bigger one. A full bag (as many stacks as "pack.limit") takes no new
// stack: the entry then holds no change and the item is lost.
Json::Value GainItem(SimPlayer& player, const GameRules& rules, const std::string& itemId,
                     int32_t amount);
// {"type":"ITEM","code":baseId,...,"contents":[change]} as a cost: `amount`
// of the stack taken away ("UPDATE" with what is left, or "REMOVE").
Json::Value SpendItem(SimPlayer& player, size_t stack, int32_t amount);
// {"type":"SOUL","code":code,...}: souls of one kind, 0 blue ("蓝魂"),
// 1 purple, 2 gold ("金魂"), 3 orange; other codes change nothing.
Json::Value ChangeSouls(SimPlayer& player, int32_t code, int64_t delta);
// {"type":"TREASURE","code":baseId,...,"contents":[{"treasure":...}]}.
Json::Value GainTreasure(SimPlayer& player, int32_t baseId);
// A cost entry {"type":"ITEM","code":id,...,"contents":[change]} taking
// `amount` from the player's stack of `itemId` ("UPDATE" with what is left,
// "REMOVE" once the stack is gone); null when the stack holds too few.
Json::Value LoseItem(SimPlayer& player, const std::string& itemId, int32_t amount);
// How many of an item the bag holds.
int32_t ItemCount(const SimPlayer& player, const std::string& itemId);
// {"type":"CURRENCY","code":5,...}: corps contribution ("捐献").
Json::Value ChangeDonate(SimPlayer& player, int64_t delta);
// {"type":"HERO","code":baseId,...,"contents":hero}: a recruited hero, not yet
// deployed.
Json::Value GainHero(SimPlayer& player, int32_t baseId);

}  // namespace wz3::sim
