#pragma once

#include <cstdint>
#include <string>

#include "session/Activity.h"

namespace wz3 {

class CMainWz3;

// The session's calendar: the day rollover that resets the day counters and
// arms the day's jobs with staggered delays, the time-of-day triggers that
// pull the account into an event when it opens, the window checks of chain
// positions 0 to 8 (the dungeon group owns position 9), the morning jobs and
// the end of the world boss window.
//
// It owns the timer jobs 3, 5, 9, 10, 11, 12, 14, 17, 33, 35, 44, 46, 47, 48,
// 58 and 65. Events whose activity is not built yet are entered by sending
// their entry requests and nothing more; their replies belong to them. It
// runs the day rollover when the automation starts (AutomationStarted),
// forgets the day on SessionReset, and announces NewDay, DayRequestsQueuing,
// DayJobsArmed and WorldBossEnded.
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

    explicit DailyRoutine(CMainWz3& session) : session_(session) {}
    bool Register(SessionTables& tables) override;

    // Resets the day counters on a new day and, once per day while the
    // automation runs, queues the day's requests and arms the day's jobs
    // relative to `baseDelayMs` (60000 from timer 5, 1500 when the automation
    // starts).
    void DayRollover(int64_t baseDelayMs);
    // A session reset for a login forgets the day it armed the jobs for: the
    // reset emptied the timer list, so the next start must arm them again.
    void Reset();

    // The window checks, by chain position.
    void WorldBossWindow();
    void PalaceContestWindow();
    void CorpsCityWarWindow();
    void BridalChamberWindow();
    void BrideRaidWindow();
    void UnrivalledCampaignWindow();
    void GeneralStarWindow();
    void DemonInvasionWindow();
    void SingleLaneWindow();

    // The time-of-day triggers.
    void WorldBossTrigger();
    void PalaceSignUp();
    void PalaceContestTrigger();
    void CorpsCityWarTrigger();
    void BridalChamberTrigger();
    void BrideRaidTrigger();
    void UnrivalledCampaignTrigger();
    void GeneralStarTrigger();
    void DemonInvasionTrigger();
    void DemonInvasionStatus();
    void SingleLaneTrigger();

    // Timer 10: the world boss window closes at 21:30.
    void WorldBossEnd();
    // Timer 44: the world boss window check on its own.
    void WorldBossWindowJob();
    // Timer 33 ("05:10:30") and the corps member list after it (timer 35).
    void MorningRefresh();
    void CorpsMembers();

    int32_t LastRolloverDay() const { return lastRolloverDay_; }
    bool GeneralStarPending() const { return generalStarPending_; }
    bool SingleLanePending() const { return singleLanePending_; }

  private:
    void ResetDayCounters();
    void QueueLoginData(int64_t delayMs);
    void QueueInfoRequests(int64_t baseDelayMs);
    // Returns the running delay after the optional requests.
    int64_t QueueOptionalRequests(int64_t baseDelayMs);
    void ArmDailyJobs(int64_t b);

    // Leaves whatever the account takes part in and takes the position.
    void Enter(int32_t activity);
    void Advance();
    int32_t Current() const;

    CMainWz3& session_;
    int32_t lastRolloverDay_ = -1;
    bool generalStarPending_ = false;
    bool singleLanePending_ = false;
};

}  // namespace wz3
