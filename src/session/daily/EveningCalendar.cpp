/*
 * Holds the calendar as two static tables read through spans. kEvents has one row per chain
 * position 0 to 8, in chain order, saying when each event is open and what its default entry
 * sends. kTriggers holds the timer jobs that look at the clock and either take an event's
 * position, queue a request, or poll again after pollMs. The trigger minute ranges and the event
 * openings are separate lists, each given in full in its own rows. FindCalendarEvent scans kEvents
 * and hands out pointers into the static array.
 */
#include "session/daily/EveningCalendar.h"

#include "session/TimerJobTable.h"
#include "session/daily/ClockWindows.h"

namespace wz3 {

namespace {

// 1800 s, so an opening at 20:59:00 covers 20:59:00 to 21:28:59.
constexpr int kHalfHour = 1800;
constexpr int64_t kEntryDelayMs = 1000;
// Poll interval of most triggers while their time has not come.
constexpr int64_t kEventPollMs = 15000;
// The bridal chamber and bride raid open twice a day.
constexpr int64_t kSecondRoundMs = 3600000;
// The bridal chamber's roundEnd delay, 30 minutes.
constexpr int64_t kBridalRoundMs = 1800000;

// The windows are as follows. The world boss opens 20:59:00 for 1800 s and is closed for the rest
// of the day by its dayEnd switch. The palace contest opens 19:29:00 for 1200 s, and the city war
// opens 21:39:00. The bridal chamber opens at 11:00:00 and 15:00:00 and is passed over once noR is
// on and enterCount reaches 3. The bride raid opens 13:59:00 and 15:59:00, and sends its 58_2
// request only with double on. Three rows open from their attime hour. The demon invasion needs a
// level above 30, has no settings group and has no failure text.
const CalendarEvent kEvents[] = {
    {.kind = ActivityKind::WorldBoss,
     .name = "world boss",
     .group = "nmrq",
     .switchKey = "auto",
     .closedKey = "dayEnd",
     .openings = {{"20:59:00", kHalfHour}},
     .entry = {{.code = "32_2", .delayMs = kEntryDelayMs}},
     .failureText = "【01发生异常！】"},
    {.kind = ActivityKind::PalaceContest,
     .name = "palace contest",
     .group = "hczb",
     .switchKey = "auto",
     .openings = {{"19:29:00", 1200}},
     .entry = {{.code = "37_3", .delayMs = kEntryDelayMs}},
     .failureText = "【02发生异常！】"},
    {.kind = ActivityKind::CorpsCityWar,
     .name = "corps city war",
     .group = "corpswar",
     .switchKey = "auto",
     .openings = {{"21:39:00", kHalfHour}},
     .entry = {{.code = "61_1", .delayMs = kEntryDelayMs}},
     .failureText = "【04发生异常！】"},
    {.kind = ActivityKind::BridalChamber,
     .name = "bridal chamber",
     .group = "dndf",
     .switchKey = "auto",
     .openings = {{"11:00:00", kHalfHour}, {"15:00:00", kHalfHour}},
     // Enough rounds for this session: the count starts again for the next.
     .limitSwitch = "noR",
     .countKey = "enterCount",
     .limit = 3,
     .entry = {{.code = "46_2", .delayMs = 100}, {.code = "47_1", .delayMs = 500}},
     .roundEnd = {timer::kBridalRoundEnd, kBridalRoundMs},
     .failureText = "【05发生异常！】"},
    {.kind = ActivityKind::BrideRaid,
     .name = "bride raid",
     .group = "dwqq",
     .switchKey = "auto",
     .openings = {{"13:59:00", kHalfHour}, {"15:59:00", kHalfHour}},
     .entry = {{.code = "58_2",
                .body = R"({"name":"BOSS","ordinal":0})",
                .delayMs = 100,
                .onlyWhen = "double"},
               {.code = "48_1", .delayMs = 500}},
     .failureText = "【06发生异常！】"},
    {.kind = ActivityKind::UnrivalledCampaign,
     .name = "unrivalled campaign",
     .group = "sgws",
     .switchKey = "auto",
     .opens = OpenWhen::HourFromSetting,
     .hourKey = "attime",
     .entry = {{.code = "65_1", .delayMs = kEntryDelayMs}},
     .failureText = "【07发生异常！】"},
    {.kind = ActivityKind::GeneralStar,
     .name = "general star",
     .group = "jiangxin",
     .switchKey = "auto",
     .pending = DayFlag::GeneralStar,
     .opens = OpenWhen::HourFromSetting,
     .hourKey = "attime",
     .entry = {{.code = "64_1", .delayMs = 500},
               {.code = "64_2", .delayMs = 2000, .bodyFromSetting = "mapPos", .settingBase = 1}},
     .failureText = "【08发生异常！】"},
    {.kind = ActivityKind::DemonInvasion,
     .name = "demon invasion",
     .opens = OpenWhen::EveningHours,
     .levelAbove = 30,
     .entry = {{.code = "68_31", .delayMs = 1500},
               {.code = "68_4", .body = R"({"pageIndex":0})", .delayMs = 500}}},
    // The single lane keeps the position without leaving first: its own
    // replies decide when it ends.
    {.kind = ActivityKind::SingleLane,
     .name = "single lane",
     .group = "YFDG",
     .switchKey = "auto",
     .pending = DayFlag::SingleLane,
     .opens = OpenWhen::HourFromSetting,
     .hourKey = "attime",
     .leavesFirst = false,
     .entry = {{.code = "35_1", .allowDuplicate = true}}},
};

// Minute ranges include their last minute. The world boss trigger fires from 20:59 to 21:29 and
// arms its end timer for 21:30 with a half-hour grace. After firing, the bridal chamber trigger
// resets enterCount, arms the enter reset 30 minutes later and arms itself again an hour later.
// The bride raid trigger also arms itself again an hour later. The demon status sends 68_31 every
// 30 s while the chain is idle or at any position after the demon invasion, since busyFrom is Next
// of that position.
const CalendarTrigger kTriggers[] = {
    {.timerId = timer::kWorldBossTrigger,
     .group = "nmrq",
     .switchKey = "auto",
     .closedKey = "dayEnd",
     .minutes = {{ClockMinute(20, 59), ClockMinute(21, 29)}},
     .takes = ActivityKind::WorldBoss,
     .armAt = {timer::kWorldBossEnd, "21:30", kHalfHour},
     .pollMs = kEventPollMs},
    {.timerId = timer::kPalaceSignUp,
     .group = "hczb",
     .switchKey = "autoApply",
     .minutes = {{ClockMinute(19, 0), ClockMinute(19, 29)}},
     .sends = {.code = "37_1", .allowDuplicate = true},
     .pollMs = 30000},
    {.timerId = timer::kPalaceTrigger,
     .group = "hczb",
     .switchKey = "auto",
     .minutes = {{ClockMinute(19, 29), ClockMinute(19, 49)}},
     .takes = ActivityKind::PalaceContest,
     .pollMs = kEventPollMs},
    {.timerId = timer::kCityWarTrigger,
     .group = "corpswar",
     .switchKey = "auto",
     .minutes = {{ClockMinute(21, 39), ClockMinute(21, 59)},
                 {ClockMinute(22, 0), ClockMinute(22, 9)}},
     .takes = ActivityKind::CorpsCityWar,
     .pollMs = kEventPollMs},
    {.timerId = timer::kBridalChamberTrigger,
     .group = "dndf",
     .switchKey = "auto",
     .minutes = {{ClockMinute(11, 0), ClockMinute(11, 29)},
                 {ClockMinute(15, 0), ClockMinute(15, 29)}},
     .resetKey = "enterCount",
     .takes = ActivityKind::BridalChamber,
     .armAfter = {{timer::kBridalEnterReset, 1800000},
                  {timer::kBridalChamberTrigger, kSecondRoundMs}},
     .pollMs = kEventPollMs},
    {.timerId = timer::kBrideRaidTrigger,
     .group = "dwqq",
     .switchKey = "auto",
     .minutes = {{ClockMinute(12, 0), ClockMinute(12, 29)},
                 {ClockMinute(13, 59), ClockMinute(13, 59)},
                 {ClockMinute(15, 59), ClockMinute(15, 59)},
                 {ClockMinute(16, 0), ClockMinute(16, 29)}},
     .takes = ActivityKind::BrideRaid,
     .armAfter = {{timer::kBrideRaidTrigger, kSecondRoundMs}},
     .pollMs = kEventPollMs},
    {.timerId = timer::kUnrivalledTrigger,
     .group = "sgws",
     .switchKey = "auto",
     .gate = BusyGate::Idle,
     .opens = OpenWhen::HourFromSetting,
     .hourKey = "attime",
     .takes = ActivityKind::UnrivalledCampaign,
     .pollMs = 5000},
    {.timerId = timer::kGeneralStarTrigger,
     .group = "jiangxin",
     .switchKey = "auto",
     .pending = DayFlag::GeneralStar,
     .gate = BusyGate::Idle,
     .opens = OpenWhen::HourFromSetting,
     .hourKey = "attime",
     .takes = ActivityKind::GeneralStar,
     .pollMs = 10000},
    {.timerId = timer::kDemonTrigger,
     .gate = BusyGate::IdleOrFrom,
     .busyFrom = ActivityKind::DemonInvasion,
     .opens = OpenWhen::EveningHours,
     .takes = ActivityKind::DemonInvasion,
     .pollMs = kEventPollMs},
    // The demon invasion's status, asked while nothing before it runs.
    {.timerId = timer::kDemonStatus,
     .gate = BusyGate::IdleOrFrom,
     .busyFrom = Next(ActivityKind::DemonInvasion),
     .opens = OpenWhen::EveningHours,
     .sends = {.code = "68_31", .delayMs = 1000},
     .pollMs = 30000},
    {.timerId = timer::kSingleLaneTrigger,
     .group = "YFDG",
     .switchKey = "auto",
     .pending = DayFlag::SingleLane,
     .gate = BusyGate::Idle,
     .opens = OpenWhen::HourFromSetting,
     .hourKey = "attime",
     .takes = ActivityKind::SingleLane,
     .pollMs = 10000},
};

}  // namespace

// The span covers the whole static array and stays valid for the program's life.
std::span<const CalendarEvent> CalendarEvents() {
    return kEvents;
}

std::span<const CalendarTrigger> CalendarTriggers() {
    return kTriggers;
}

// A linear scan in which the first row with the kind wins. Kinds without a row, such as Idle, give
// null.
const CalendarEvent* FindCalendarEvent(ActivityKind kind) {
    for (const CalendarEvent& event : kEvents) {
        if (event.kind == kind) return &event;
    }
    return nullptr;
}

}  // namespace wz3
