/*
 * Registers a timer job that requests the troop drill ("46_3") and rearms its own timer for
 * kPeriodMs, so each run schedules the next.
 */
#include "activities/troopdrill/TroopDrill.h"

#include "session/ActivityHost.h"
#include "session/SessionTables.h"

namespace wz3 {

bool TroopDrill::Register(const SessionTables& tables) {
    return tables.Job(timer::kTroopDrill, [this](const std::string&) { DrillJob(); });
}

void TroopDrill::DrillJob() {
    context_.host.SendRequest("46_3", "");
    context_.host.ArmTimer(timer::kTroopDrill, kPeriodMs);
}

}  // namespace wz3
