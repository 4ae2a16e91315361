#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "activities/common/ActivityContext.h"
#include "session/Activity.h"
#include "session/Owners.h"
#include "session/SessionRecords.h"

namespace wz3 {

struct Reply;

// The single-lane defence ("一夫当关", game module 35): once a day the
// calendar asks for the stage state ("35_1") at chain position 8; from its
// reply on this group plays the chosen stage ("YFDG"."ka_pos" of
// "guard.GuardConf"), skipping the waves earlier runs cleared when asked,
// fighting the remaining monsters wave after wave with the hit points
// carried over, healing and buying the ticked buffs at boss waves, reviving
// up to three times, and turning the reward card at the end. Leaving sends
// "35_8" and moves the chain on to the dungeons.
class SingleLane final : public Activity {
  public:
    static constexpr int64_t kFirstChallengeDelayMs = 1000;
    static constexpr int64_t kAfterReviveMs = 500;
    static constexpr int64_t kReviveDelayMs = 500;
    static constexpr int64_t kHealDelayMs = 1000;
    static constexpr int64_t kBuffStepMs = 500;
    static constexpr int64_t kFightAfterChoiceMs = 1000;
    static constexpr int64_t kBusyRetryMs = 5000;
    static constexpr int32_t kMaxRevives = 3;
    static constexpr int32_t kBossWaveEvery = 5;

    // The buffs the page offers, by row: a ticked row's buff is bought at
    // every boss wave. The first is also the heal used on low hit points.
    static constexpr std::string_view kBuffs[] = {
        "G001", "G003", "G005", "COUNTER0.25", "SUCK0.15", "SUCK-0.35", "G016", "G009", "G017"};
    static constexpr std::string_view kHealBuff = kBuffs[0];

    explicit SingleLane(ActivityContext context);
    std::string_view Owner() const override { return owner::kSingleLane; }
    bool Register(const SessionTables& tables) override;

    // Module 35.
    void Handle(const RECVSTRCT& message);

    // The stage being played (`singleLaneStage`), empty before the first run.
    const std::string& Stage() const { return stage_; }
    // For the page: the stages of the game data ("guard.GuardConf" rows).
    Json::Value Stages() const;

  private:
    void OnStageState(const Reply& reply);
    void OnChallengeState(const Reply& reply);
    void OnBuff(const Reply& reply);
    void OnRevive(const Reply& reply);
    void OnFight(const Reply& reply, const RECVSTRCT& message);
    void OnCard(const Reply& reply);

    void Challenge(bool skipWaves, int64_t delayMs);
    void BuyBuff(std::string_view buffId, int64_t delayMs);
    // hp / hpMax × 100 of "content"."hpVo"; 0 without a maximum.
    static double HpPercent(const Json::Value& content);
    bool Setting(const char* key) const;
    int32_t SettingNumber(const char* key) const;

    ActivityContext context_;
    std::string stage_;
};

}  // namespace wz3
