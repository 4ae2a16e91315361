/*
 * Keeps the login follow-up steps that other parts register and runs them on demand. Steps not
 * registered are skipped. Resets are kept in registration order, and empty reset functions are
 * dropped at registration.
 */
#include "session/login/LoginFollowUps.h"

#include "session/HookSlot.h"

namespace wz3 {

bool LoginFollowUps::RegisterFormationChecks(Step step) {
    return RegisterOnce(formationChecks_, std::move(step));
}

bool LoginFollowUps::RegisterWeaponCheck(Step step) {
    return RegisterOnce(weaponCheck_, std::move(step));
}

bool LoginFollowUps::RegisterDayRollover(DayRollover rollover) {
    return RegisterOnce(dayRollover_, std::move(rollover));
}

void LoginFollowUps::RegisterReset(Step reset) {
    // An empty reset is never stored, so RunResets can call each entry without checking it.
    if (reset) resets_.push_back(std::move(reset));
}

void LoginFollowUps::RunFormationChecks() const {
    if (formationChecks_) formationChecks_();
}

void LoginFollowUps::RunWeaponCheck() const {
    if (weaponCheck_) weaponCheck_();
}

void LoginFollowUps::RunDayRollover(int64_t baseDelayMs) const {
    // The base delay is passed through unchanged to the registered rollover.
    if (dayRollover_) dayRollover_(baseDelayMs);
}

void LoginFollowUps::RunResets() const {
    for (const Step& reset : resets_) reset();
}

}  // namespace wz3
