/*
 * Wires the calendar into the session's timer and window-check tables and holds its day state.
 * Register binds timer ids to lambdas on this object: the rollover job, one job per calendar
 * trigger, three fixed jobs through member pointers, and one window check per calendar event. The
 * rollover job runs DayRollover and then re-arms itself every kRolloverPeriodMs. The lambdas
 * capture `this` and references into the static calendar rows, so this object must outlive the
 * tables that hold them.
 */
#include "session/daily/DailyRoutine.h"

#include "session/ActivityHost.h"
#include "session/SessionEvents.h"
#include "session/SessionHooks.h"
#include "session/TimerJobTable.h"
#include "session/login/LoginRecord.h"

namespace wz3 {

namespace {

constexpr int64_t kCorpsMembersAfterMs = 15000;
constexpr int64_t kCorpsMembersDelayMs = 1000;

}  // namespace

bool DailyRoutine::Register(const SessionTables& tables) {
    chain_ = &tables.Chain();
    bool ok = tables.Job(timer::kDayRollover, [this](const std::string&) {
        DayRollover(kRolloverBaseMs);
        host_.ArmTimer(timer::kDayRollover, kRolloverPeriodMs);
    });
    for (const CalendarTrigger& trigger : CalendarTriggers()) {
        // `ok &=` keeps going after a failed registration, so every job is still tried, and the
        // result is false if any one of them failed.
        ok &= tables.Job(trigger.timerId,
                         [this, &trigger](const std::string&) { RunTrigger(trigger); });
    }
    struct Job {
        int32_t id;
        void (DailyRoutine::*body)();
    };
    static constexpr Job kJobs[] = {
        {timer::kMorningRefresh, &DailyRoutine::MorningRefresh},
        {timer::kCorpsMembers, &DailyRoutine::CorpsMembers},
        {timer::kWorldBossWindowCheck, &DailyRoutine::WorldBossWindowJob},
    };
    for (const Job& job : kJobs) {
        ok &= tables.Job(job.id, [this, body = job.body](const std::string&) { (this->*body)(); });
    }
    for (const CalendarEvent& event : CalendarEvents()) {
        ok &= tables.WindowCheck(
            event.kind, [this, &event] { WindowCheck(event); }, event.failureText);
    }
    // The automation's start runs the day rollover; a reset for a new login
    // forgets the day the jobs were armed for.
    tables.Hooks().Subscribe<AutomationStarted>([this] { DayRollover(kStartRolloverBaseMs); });
    tables.Hooks().Subscribe<SessionReset>([this] { Reset(); });
    return ok;
}

void DailyRoutine::Advance() {
    host_.SetCurrentActivity(Next(host_.CurrentActivity()));
}

void DailyRoutine::WorldBossWindowJob() {
    // The same guard as the chain's: the failure is the window's own, and the
    // chain moves on.
    const CalendarEvent& worldBoss = *FindCalendarEvent(ActivityKind::WorldBoss);
    // The throw is caught here rather than passed back to the pump. The chain moves to its next
    // position before the event's failure text is logged.
    try {
        WindowCheck(worldBoss);
    } catch (...) {
        Advance();
        host_.AddLog(worldBoss.failureText);
    }
}

void DailyRoutine::MorningRefresh() {
    QueueLoginData(0);
    // The corps member list follows 15 s after the login data, which is queued with no delay.
    host_.ArmTimer(timer::kCorpsMembers, kCorpsMembersAfterMs);
}

void DailyRoutine::CorpsMembers() {
    host_.SendRequest("34_20", "", {.delayMs = kCorpsMembersDelayMs, .allowDuplicate = true});
}

void DailyRoutine::QueueLoginData(int64_t delayMs) {
    host_.SendRequest("10_7", BuildLoginBody(ReadLoginRecord(host_.Document())),
                      {.delayMs = delayMs});
}

bool DailyRoutine::Pending(DayFlag flag) const {
    switch (flag) {
        case DayFlag::GeneralStar:
            return generalStarPending_;
        case DayFlag::SingleLane:
            return singleLanePending_;
        case DayFlag::None:
            break;
    }
    // DayFlag::None, and any value the switch does not name, counts as pending.
    return true;
}

void DailyRoutine::ClearPending(DayFlag flag) {
    if (flag == DayFlag::GeneralStar) generalStarPending_ = false;
    if (flag == DayFlag::SingleLane) singleLanePending_ = false;
}

}  // namespace wz3
