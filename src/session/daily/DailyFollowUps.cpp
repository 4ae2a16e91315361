/*
 * Holds the calendar's follow-up steps in two single slots, filled through RegisterOnce, and two
 * lists that run in the order of registration. Null steps are dropped before they reach a list,
 * and a slot that was never set is skipped when run, so an unregistered step does nothing.
 */
#include "session/daily/DailyFollowUps.h"

#include "session/HookSlot.h"

namespace wz3 {

bool DailyFollowUps::RegisterTreasureTidyUp(Step step) {
    return RegisterOnce(treasureTidyUp_, std::move(step));
}

bool DailyFollowUps::RegisterCrossArenaReset(Step step) {
    return RegisterOnce(crossArenaReset_, std::move(step));
}

void DailyFollowUps::RegisterNewDayReset(Step step) {
    if (step) newDayResets_.push_back(std::move(step));
}

void DailyFollowUps::RegisterWorldBossEnd(Step step) {
    if (step) worldBossEnd_.push_back(std::move(step));
}

void DailyFollowUps::RunTreasureTidyUp() const {
    if (treasureTidyUp_) treasureTidyUp_();
}

void DailyFollowUps::RunCrossArenaReset() const {
    if (crossArenaReset_) crossArenaReset_();
}

void DailyFollowUps::RunNewDayResets() const {
    for (const Step& step : newDayResets_) step();
}

void DailyFollowUps::RunWorldBossEnd() const {
    for (const Step& step : worldBossEnd_) step();
}

}  // namespace wz3
