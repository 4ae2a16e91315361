/*
 * Decides, each time a trigger's timer fires, whether that time-of-day trigger acts now.
 * TriggerDue checks the busy gate, the group's switch and closed settings, the pending flag and
 * last the server clock. RunTrigger either re-arms the trigger's own timer for another look after
 * pollMs, or applies the trigger's effects once and arms no further poll for it.
 */
#include "session/ActivityHost.h"
#include "session/daily/ClockWindows.h"
#include "session/daily/DailyRoutine.h"
#include "session/settings/AccountDocument.h"

// The time-of-day triggers: each looks at the server's hour and minute and
// either pulls the account into its event (the chain watcher then runs that
// position's window check) or queues its request, and stops; or it looks
// again after its period.

namespace wz3 {

namespace {

// Decides from the trigger's gate alone whether the current activity lets it fire. A gate value
// not handled by the switch yields false.
bool BusyAllows(const CalendarTrigger& trigger, ActivityKind current) {
    switch (trigger.gate) {
        case BusyGate::Any:
            return true;
        case BusyGate::Idle:
            return current == ActivityKind::Idle;
        case BusyGate::IdleOrFrom:
            // Relies on the numeric order of ActivityKind: any kind whose value is at or above
            // busyFrom passes, as does Idle.
            return current == ActivityKind::Idle || int32_t(current) >= int32_t(trigger.busyFrom);
    }
    return false;
}

}  // namespace

bool DailyRoutine::TriggerDue(const CalendarTrigger& trigger) const {
    const Json::Value& document = host_.Document();
    if (!BusyAllows(trigger, host_.CurrentActivity())) return false;
    // A trigger without a group skips the switch test entirely, so it is on by default.
    if (trigger.group && !SettingOn(document, trigger.group, trigger.switchKey)) return false;
    if (trigger.closedKey && SettingOn(document, trigger.group, trigger.closedKey)) return false;
    if (!Pending(trigger.pending)) return false;
    // The clock is read only after every cheaper setting check has passed; a range matches when
    // the current minute lies in any listed pair.
    const std::tm now = host_.Server().ServerLocalTime();
    switch (trigger.opens) {
        case OpenWhen::ClockTimes:
            for (const MinuteRange& range : trigger.minutes) {
                if (MinuteWithin(now, range.first, range.last)) return true;
            }
            return false;
        case OpenWhen::HourFromSetting:
            return HourAtLeast(now, SettingInt(document, trigger.group, trigger.hourKey));
        case OpenWhen::EveningHours:
            return HourWithin(now, kDemonFirstHour, kDemonLastHour);
    }
    return false;
}

void DailyRoutine::RunTrigger(const CalendarTrigger& trigger) {
    if (!TriggerDue(trigger)) {
        // Not due: look again after pollMs; this is the only path that re-arms the trigger's own
        // poll timer.
        host_.ArmTimer(trigger.timerId, trigger.pollMs);
        return;
    }
    // Zeroes the group's counter before the activity changes, so the event starts counting from
    // nothing.
    if (trigger.resetKey) MakePath(host_.Document(), {"set", trigger.group, trigger.resetKey}) = 0;
    if (trigger.takes) host_.SetCurrentActivity(*trigger.takes);
    if (trigger.sends.code) QueueCalendarRequest(trigger.group, trigger.sends);
    if (trigger.armAt.timerId >= 0) {
        host_.ArmTimerAt(trigger.armAt.timerId, trigger.armAt.clockText, "",
                         trigger.armAt.graceSeconds);
    }
    for (const TimerAfter& after : trigger.armAfter) host_.ArmTimer(after.timerId, after.afterMs);
}

}  // namespace wz3
