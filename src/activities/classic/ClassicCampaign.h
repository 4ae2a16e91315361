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

// The classic campaigns ("经典战役", game module 62): the status remembers the
// newest stage and point reached ("other"."JDZY_mz", "JDZY_mg"); the daily
// routine's status starts the hang-up on the chosen stage and point
// ("JDZY_z", "JDZY_g") and the page fights the newest point by hand, up to
// 100 times until it is won. The hang-up's rounds are logged as they end.
class ClassicCampaign final : public Activity {
  public:
    static constexpr int32_t kHandFights = 100;
    static constexpr int64_t kHangUpDelayMs = 1000;
    static constexpr int64_t kHangUpStateDelayMs = 1000;
    static constexpr int64_t kFightAgainMs = 500;
    static constexpr int32_t kDailyLimitCode = -16;

    explicit ClassicCampaign(ActivityContext context);
    std::string_view Owner() const override { return owner::kLadders; }
    bool Register(const SessionTables& tables) override;

    // Module 62.
    void Handle(const RECVSTRCT& message);
    // The page's "手动开始/停止挑战最新战役100次".
    void StartOrStopNewest();

    int32_t Retries() const { return classicRetries_; }

  private:
    void OnStatus(const Reply& reply, const std::string& tag);
    void RememberProgress(const Json::Value& stages);
    void FightNewest(int32_t fightsLeft);
    void HangUp(const Json::Value& stages, int32_t fightsLeft);
    void OnHandFight(const Reply& reply, const RECVSTRCT& message);
    void OnHangUpStarted(const Reply& reply, const std::string& tag);
    void OnHangUpState(const Reply& reply);

    ActivityContext context_;
    // Hand fights of the newest point still allowed (0 when idle).
    int32_t classicRetries_ = 0;
};

}  // namespace wz3
