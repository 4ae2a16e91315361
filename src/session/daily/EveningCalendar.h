#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>

#include "session/ActivityKind.h"

namespace wz3 {

// The day's events as data: when each event of the activity chain is open,
// what entering it sends while no group has taken the entry over, and the
// time-of-day triggers that pull the account into an event when it opens. All
// times are those of the server clock in the machine's time zone.

// A day's flag that the day rollover raises and entering its event lowers.
enum class DayFlag { None, GeneralStar, SingleLane };

// How a window or a trigger tells that its time has come.
enum class OpenWhen {
    ClockTimes,       // windows: within N s after a start; triggers: within a minute range
    HourFromSetting,  // the hour of day at least the group's setting `hourKey`
    EveningHours,     // the demon invasion's hours, 17:00 to 20:59
};

// Open within `seconds` after `start` ("20:59:00").
struct ClockOpening {
    const char* start;
    int seconds;
};

// Hour and minute within first..last, both inclusive (ClockMinute values).
struct MinuteRange {
    int first;
    int last;
};

// A request that entering an event or a trigger queues.
struct CalendarRequest {
    const char* code = nullptr;
    const char* body = "";
    int64_t delayMs = 0;
    bool allowDuplicate = false;
    // Queued only while this switch of the event's settings group is on.
    const char* onlyWhen = nullptr;
    // The body is this setting of the event's group plus `settingBase` in
    // decimal, in double quotes (the general star's map, counted from 1 on
    // the wire while the setting counts the drop-down's entries from 0).
    const char* bodyFromSetting = nullptr;
    int32_t settingBase = 0;
};

// A timer armed when something happens, `afterMs` later.
struct TimerAfter {
    int32_t timerId;
    int64_t afterMs;
};

// A timer armed for a clock time of the server's day.
struct TimerAt {
    int32_t timerId = -1;  // -1: none
    const char* clockText = nullptr;
    int graceSeconds = 0;
};

// One event of the chain (positions 0 to 8): its settings, its window, and
// the entry the window check makes when the event's group has not taken it
// over (ActivityChain::RegisterEntry).
struct CalendarEvent {
    ActivityKind kind;
    const char* name;
    const char* group = nullptr;  // settings group; null: no switch
    const char* switchKey = nullptr;
    // A switch of the group that closes the event for the rest of the day.
    const char* closedKey = nullptr;
    DayFlag pending = DayFlag::None;
    OpenWhen opens = OpenWhen::ClockTimes;
    std::initializer_list<ClockOpening> openings = {};
    const char* hourKey = nullptr;
    // The player's level must be above this.
    int32_t levelAbove = 0;
    // With `limitSwitch` on, a count `countKey` at `limit` or more starts
    // again and the event is passed over.
    const char* limitSwitch = nullptr;
    const char* countKey = nullptr;
    int32_t limit = 0;
    // Leaving whatever ran before and taking the position; the single lane
    // keeps its position without leaving.
    bool leavesFirst = true;
    std::initializer_list<CalendarRequest> entry = {};
    TimerAfter roundEnd = {-1, 0};
    // What the chain logs when the check throws; null leaves it to the
    // watcher's guard.
    const char* failureText = nullptr;
};

// Which busy states let a trigger fire.
enum class BusyGate {
    Any,
    Idle,
    IdleOrFrom,  // idle, or at `busyFrom` or a later position
};

// A time-of-day trigger: a timer job that looks at the clock and either
// acts and stops, or looks again after `pollMs`.
struct CalendarTrigger {
    int32_t timerId;
    const char* group = nullptr;  // settings group; null: no switch
    const char* switchKey = nullptr;
    const char* closedKey = nullptr;
    DayFlag pending = DayFlag::None;
    BusyGate gate = BusyGate::Any;
    ActivityKind busyFrom = ActivityKind::Idle;
    OpenWhen opens = OpenWhen::ClockTimes;
    std::initializer_list<MinuteRange> minutes = {};
    const char* hourKey = nullptr;
    // What firing does, in this order: the group's count `resetKey` back to
    // 0, the position taken (the chain watcher then runs its window check)
    // or the request queued, then the timers armed.
    const char* resetKey = nullptr;
    std::optional<ActivityKind> takes = std::nullopt;
    CalendarRequest sends = {};
    TimerAt armAt = {};
    std::initializer_list<TimerAfter> armAfter = {};
    int64_t pollMs = 0;
};

// The events of positions 0 to 8, in chain order.
std::span<const CalendarEvent> CalendarEvents();
// The triggers, by timer id.
std::span<const CalendarTrigger> CalendarTriggers();
// The row of a chain position; null for positions without one.
const CalendarEvent* FindCalendarEvent(ActivityKind kind);

}  // namespace wz3
