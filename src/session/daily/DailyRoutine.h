#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "session/Activity.h"
#include "session/DayKeyHolder.h"
#include "session/Owners.h"
#include "session/daily/EveningCalendar.h"

namespace wz3 {

class ActivityChain;
class ActivityHost;
class SessionHooks;

// The session's calendar: the day rollover that resets the day counters and
// arms the day's jobs with staggered delays, the time-of-day triggers that
// pull the account into an event when it opens, the window checks of chain
// positions 0 to 8 (the dungeon group owns 9) and the morning jobs. The
// events and triggers are the rows of EveningCalendar.cpp.
//
// It owns the timer jobs 3, 5, 9, 11, 12, 14, 17, 33, 35, 44, 46, 47, 48,
// 58 and 65. An event whose group has not taken its entry over is entered by
// its entry requests and nothing more; its replies belong to its group. It
// runs the day rollover when the automation starts (AutomationStarted),
// forgets the day on SessionReset, and announces NewDay, DayRequestsQueuing
// and DayJobsArmed.
//
// Everything here runs on the session's pump holding the document lock, or on
// the window thread (the automation's start) holding the same lock.
class DailyRoutine final : public Activity {
  public:
    static constexpr int64_t kRolloverBaseMs = 60000;
    static constexpr int64_t kRolloverPeriodMs = 10000;
    // The rollover the automation's start runs.
    static constexpr int64_t kStartRolloverBaseMs = 1500;
    static constexpr int kMorningGraceSeconds = 60;

    DailyRoutine(ActivityHost& host, DayKeyHolder& days, const SessionHooks& hooks)
        : host_(host), days_(days), hooks_(hooks) {}
    std::string_view Owner() const override { return owner::kDailyRoutine; }
    bool Register(const SessionTables& tables) override;

    // Resets the day counters on a new day and, once per day while the
    // automation runs, queues the day's requests and arms the day's jobs
    // relative to `baseDelayMs` (60000 from timer 5, 1500 when the automation
    // starts).
    void DayRollover(int64_t baseDelayMs);
    // A session reset for a login forgets the day it armed the jobs for: the
    // reset emptied the timer list, so the next start must arm them again.
    void Reset();

    // The window check of an event: enters it when it is switched on and
    // open, else moves the chain on.
    void WindowCheck(const CalendarEvent& event);
    // A time-of-day trigger's job.
    void RunTrigger(const CalendarTrigger& trigger);

    // Timer 44: the world boss window check on its own.
    void WorldBossWindowJob();
    // Timer 33 ("05:10:30") and the corps member list after it (timer 35).
    void MorningRefresh();
    void CorpsMembers();

    int32_t LastRolloverDay() const { return lastRolloverDay_; }
    bool GeneralStarPending() const { return generalStarPending_; }
    bool SingleLanePending() const { return singleLanePending_; }

  private:
    bool IsOpen(const CalendarEvent& event) const;
    // The default entry of an event whose group has not taken it over.
    void Enter(const CalendarEvent& event);
    void QueueCalendarRequest(const char* group, const CalendarRequest& request);
    bool TriggerDue(const CalendarTrigger& trigger) const;
    bool Pending(DayFlag flag) const;
    void ClearPending(DayFlag flag);
    void Advance();

    void ResetDayCounters();
    void QueueLoginData(int64_t delayMs);
    void QueueInfoRequests(int64_t baseDelayMs);
    // Returns the running delay after the optional requests.
    int64_t QueueOptionalRequests(int64_t baseDelayMs);
    void ArmDailyJobs(int64_t b);

    ActivityHost& host_;
    DayKeyHolder& days_;
    const SessionHooks& hooks_;
    ActivityChain* chain_ = nullptr;  // set by Register
    int32_t lastRolloverDay_ = -1;
    bool generalStarPending_ = false;
    bool singleLanePending_ = false;
};

}  // namespace wz3
