#include "world/Stamina.h"

namespace wz3::sim {

void RegainStamina(SimPlayer& player, int64_t nowMs) {
    // A first look, or a clock set back: the periods count from now.
    if (player.staminaSinceMs == 0 || nowMs < player.staminaSinceMs) {
        player.staminaSinceMs = nowMs;
        return;
    }
    const int64_t periods = (nowMs - player.staminaSinceMs) / kStaminaPeriodMs;
    player.stamina += int32_t(periods) * kStaminaRegained;
    player.staminaSinceMs += periods * kStaminaPeriodMs;
}

void RestartStaminaPeriod(SimPlayer& player, int64_t nowMs) {
    RegainStamina(player, nowMs);
    player.staminaSinceMs = nowMs;
}

}  // namespace wz3::sim
