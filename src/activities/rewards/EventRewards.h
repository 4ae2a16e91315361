#pragma once

#include <json/value.h>

#include <cstdint>

#include "activities/common/ActivityContext.h"
#include "session/SessionRecords.h"

namespace wz3 {

// The event activities of game module 39: the level record pushed at a level
// up, fishing (activity 9052, "DiaoYu"), the event gift packs ("getGift"),
// the card flip (activity 9065, "ylwq") and the lucky house (activity 9057,
// "xymw"), whose state is kept under "data"."newdata"."xymws" for the mount
// page.
class EventRewards {
  public:
    static constexpr int32_t kLevelRecord = 16041;
    static constexpr int32_t kFishing = 9052;
    static constexpr int32_t kLuckyHouse = 9057;
    static constexpr int32_t kCardFlip = 9065;
    static constexpr int64_t kFishingHarvestDelayMs = 200;
    static constexpr int64_t kFishingCollectDelayMs = 1000;
    static constexpr int64_t kFishingStartDelayMs = 1000;
    static constexpr int64_t kNextCatchAfterMs = 5000;
    static constexpr int64_t kFlipDelayMs = 1000;
    static constexpr int64_t kReshuffleDelayMs = 2000;
    static constexpr int64_t kCardsAgainAfterMs = 2000;
    static constexpr int64_t kLuckyStateDelayMs = 1000;
    static constexpr int64_t kLuckyTurnDelayMs = 500;
    static constexpr int64_t kLuckyAgainAfterMs = 1000;
    static constexpr int64_t kLuckyPeriodMs = 3660000;
    static constexpr int64_t kLuckyOffPeriodMs = 3000;
    static constexpr int64_t kLuckyRefreshAfterMs = 3540000;
    static constexpr int64_t kLevelUpRequestDelayMs = 1000;

    explicit EventRewards(ActivityContext context);

    // Module 39.
    void Handle(const RECVSTRCT& message);
    // Timer 67: asks for the lucky house's state.
    void LuckyHouseJob();

  private:
    void OnPush(const Json::Value& elements);
    void OnLevel(int32_t level);
    void OnEventList(const Json::Value& elements);
    void OnFishing(const Json::Value& element);
    void OnEventGifts(const Json::Value& element);
    void OnEventGift(const RECVSTRCT& message);
    void OnFishingStarted(int32_t code);
    void OnFishingHarvest(const RECVSTRCT& message);
    void OnCards(const Json::Value& content);
    void OnCardFlipped(const RECVSTRCT& message);
    void OnCardsReshuffled(int32_t code);
    void OnLuckyHouse(const RECVSTRCT& message);
    void ChooseLuckyCard(const Json::Value& content);
    void OnLuckyTurn(const RECVSTRCT& message);
    void AskLuckyHouse(int64_t delayMs);
    void FlipCard(int32_t index, int64_t delayMs);

    ActivityContext context_;
};

}  // namespace wz3
