#pragma once

#include <cstdint>

#include "world/PlayerModel.h"

namespace wz3::sim {

// Stamina comes back by itself: 5 points every 30 minutes of server time,
// counted from the player's last login, as the client's own bookkeeping adds
// them, so the client and the world agree between two looks at the player
// data. There is no ceiling, for the same reason.
inline constexpr int32_t kStaminaRegained = 5;
inline constexpr int64_t kStaminaPeriodMs = 30 * 60 * 1000;

// Adds what has come back up to `nowMs`.
void RegainStamina(SimPlayer& player, int64_t nowMs);
// A login: what came back so far is added and the periods count from now.
void RestartStaminaPeriod(SimPlayer& player, int64_t nowMs);

}  // namespace wz3::sim
