#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>

#include "world/PlayerModel.h"

namespace wz3::sim {

class SimClock;

// The game day of the server clock in the zone the client shows it in: the
// free rewards start afresh at local midnight, as the client's day rollover
// expects.
int64_t LocalDay(SimClock& clock);

// Starts the player's rewards of `day` unless they are already that day's:
// every count back to zero, the lucky house's free turn back, and the day's
// mail with its silver in the box.
void BeginRewardDay(SimPlayer& player, int64_t day);

// A gift pack of the day ("validGift"."globals").
struct SimGiftPack {
    const char* id;
    const char* name;
    int64_t silver;
    int32_t minVip;  // the VIP level the pack needs
};
inline constexpr SimGiftPack kGiftPacks[] = {
    {"501", "每日登录礼包", 1000, 0},
    {"502", "在线时长礼包", 2000, 0},
    {"503", "VIP每日礼包", 5000, 1},
};
inline constexpr int64_t kDailyMailSilver = 2000;

// The gift list as the player data and "16_1" show it.
Json::Value GiftList(const SimPlayer& player);

}  // namespace wz3::sim
