/*
 * Runs the window check for the event at the activity chain's current position. IsOpen applies the
 * switch, closed, pending and time tests; WindowCheck turns a closed window or a used-up limit
 * into Advance, otherwise clears the pending flag and enters. Entry goes through the chain's group
 * handler when one takes the kind, else through Enter. Enter and the triggers both send requests
 * through QueueCalendarRequest.
 */
#include <string>

#include "protocol/Json.h"
#include "session/ActivityChain.h"
#include "session/ActivityHost.h"
#include "session/PlayerFields.h"
#include "session/PlayerState.h"
#include "session/TimerJobTable.h"
#include "session/daily/ClockWindows.h"
#include "session/daily/DailyRoutine.h"
#include "session/settings/AccountDocument.h"

// The window checks the activity chain runs for the position the busy state
// names: a check whose event is switched on and open enters it (its group's
// entry, or by default leaving whatever ran before and sending the event's
// entry requests), any other moves the chain on to the next position.

namespace wz3 {

bool DailyRoutine::IsOpen(const CalendarEvent& event) const {
    const Json::Value& document = host_.Document();
    const ServerClock& server = host_.Server();
    if (event.group && !SettingOn(document, event.group, event.switchKey)) return false;
    if (event.closedKey && SettingOn(document, event.group, event.closedKey)) return false;
    if (!Pending(event.pending)) return false;
    switch (event.opens) {
        // Unlike the trigger's minute ranges, an opening here counts as open for its given number
        // of seconds after its start.
        case OpenWhen::ClockTimes:
            for (const ClockOpening& opening : event.openings) {
                if (WithinSecondsAfter(server, opening.start, opening.seconds)) return true;
            }
            return false;
        case OpenWhen::HourFromSetting:
            return HourAtLeast(server.ServerLocalTime(),
                               SettingInt(document, event.group, event.hourKey));
        case OpenWhen::EveningHours:
            // The evening window also requires the player's level to be strictly above levelAbove.
            return HourWithin(server.ServerLocalTime(), kDemonFirstHour, kDemonLastHour) &&
                   AsInt(PlayerFieldValue(document, field::kLevel)) > event.levelAbove;
    }
    return false;
}

void DailyRoutine::WindowCheck(const CalendarEvent& event) {
    if (!IsOpen(event)) {
        Advance();
        return;
    }
    Json::Value& document = host_.Document();
    // With the limit switch on and the count at or over the limit, the count is reset to 0 and the
    // event skipped, so a later check starts a fresh count.
    if (event.limitSwitch && SettingOn(document, event.group, event.limitSwitch) &&
        SettingInt(document, event.group, event.countKey) >= event.limit) {
        MakePath(document, {"set", event.group, event.countKey}) = 0;
        Advance();
        return;
    }
    // Pending is cleared before entering, so the event is not entered again from the same pending
    // state.
    ClearPending(event.pending);
    // The group's own entry wins; the default Enter runs only when there is no chain or it
    // declines the kind.
    if (chain_ && chain_->Enter(event.kind)) return;
    Enter(event);
}

void DailyRoutine::Enter(const CalendarEvent& event) {
    if (event.leavesFirst) host_.LeaveActivity();
    host_.SetCurrentActivity(event.kind);
    for (const CalendarRequest& request : event.entry) QueueCalendarRequest(event.group, request);
    // A negative timerId means the event has no round-end timer.
    if (event.roundEnd.timerId >= 0) host_.ArmTimer(event.roundEnd.timerId, event.roundEnd.afterMs);
}

void DailyRoutine::QueueCalendarRequest(const char* group, const CalendarRequest& request) {
    const Json::Value& document = host_.Document();
    // A request gated by a setting is dropped silently when that switch is off.
    if (request.onlyWhen && !SettingOn(document, group, request.onlyWhen)) return;
    std::string body = request.body;
    if (request.bodyFromSetting) {
        const int32_t value = SettingInt(document, group, request.bodyFromSetting);
        // The setting replaces the body as a quoted decimal: setting 3 with settingBase 1 gives
        // the body "4" with its quotes.
        body = "\"" + std::to_string(value + request.settingBase) + "\"";
    }
    host_.SendRequest(request.code, std::move(body),
                      {.delayMs = request.delayMs, .allowDuplicate = request.allowDuplicate});
}

}  // namespace wz3
