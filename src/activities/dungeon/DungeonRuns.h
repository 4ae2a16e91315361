#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>

#include "activities/common/ActivityContext.h"
#include "activities/dungeon/DungeonEntry.h"
#include "activities/dungeon/DungeonPoints.h"
#include "session/Activity.h"
#include "session/Owners.h"
#include "session/SessionRecords.h"

namespace wz3 {

// Dungeon runs (game module 22): the target of the run, entering, fighting
// point by point or through the game's own auto-battle, handing in the
// clearance and starting the next run; the dungeon driver (timer 6) and the
// activity chain's position 9, which resumes a run an event interrupted.
class DungeonRuns final : public Activity, public DungeonEntry {
  public:
    static constexpr int kStaminaPerRun = 5;
    static constexpr int kPointErrorLimit = 3;
    static constexpr int32_t kBusyCode = -9;
    static constexpr int32_t kPreviousNotClearedCode = -2;
    static constexpr int64_t kBusyRetryMs = 3000;
    static constexpr int64_t kErrorRetryMs = 1000;
    static constexpr int64_t kFinishDelayMs = 1000;
    static constexpr int64_t kStatusPollMs = 1000;
    static constexpr int64_t kDriverIdleMs = 10000;
    static constexpr int64_t kDriverStartedMs = 20000;
    static constexpr int64_t kRefusedEntryWaitMs = 300000;

    explicit DungeonRuns(ActivityContext context);
    std::string_view Owner() const override { return owner::kDungeons; }
    bool Register(const SessionTables& tables) override;

    void StartDungeon(const std::string& id, const std::string& type, int32_t maxCount) override;
    // The next run of the target, or the end of the runs.
    void RunDungeon();
    void AttackPoint(const std::string& pointId, int64_t delayMs);
    void FinishDungeon();
    // The page's "退出".
    void LeaveDungeon();
    // Timer 6.
    void DriveDungeons();
    // Position 9 of the activity chain.
    void ResumeDungeon();
    void Handle(const RECVSTRCT& message);

    const Json::Value& Target() const { return target_; }
    const DungeonPoints& Points() const { return points_; }
    const std::string& DungeonName() const { return dungeonName_; }
    int PointFailStreak() const { return pointFailStreak_; }

  private:
    void OnDungeonState(const RECVSTRCT& message);
    void OnEnter(const RECVSTRCT& message);
    void OnFight(const RECVSTRCT& message);
    void OnLateFight(const RECVSTRCT& message);
    void OnClearance(const RECVSTRCT& message);
    void OnAutoStarted(const RECVSTRCT& message);
    void OnAutoStatus(const RECVSTRCT& message);
    void OnAutoStopped(const RECVSTRCT& message);
    void LogAutoChests(const Json::Value& chests);
    // Chooses the next point and fights it after `delayMs`, or hands in the
    // clearance when no point is left.
    void AttackNext(int64_t delayMs);
    // A reply that would start the next run comes late when an event has
    // taken the session meanwhile; the chain resumes the run afterwards.
    void RunDungeonIfStillInside();
    int32_t Stamina() const;
    int64_t Now() const;
    std::string TargetText(const char* member) const;

    ActivityContext context_;
    Json::Value target_;
    DungeonPoints points_;
    std::string dungeonName_;
    int pointFailStreak_ = 0;
    int64_t nextActionTick_ = 0;
};

}  // namespace wz3
