#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>

#include "activities/common/ActivityContext.h"
#include "activities/rewards/EventRewards.h"
#include "activities/rewards/MountTraining.h"
#include "session/Activity.h"
#include "session/Owners.h"
#include "session/SessionRecords.h"

namespace wz3 {

// The small free or cheap benefits of a game day: the hourly collection
// (sign-in, mail, missed rewards, the card flip, VIP welfare, the event list),
// the god dew, the money tree, gift packs, the coupon shop purchase, the
// treasure bowl and the dragon ball; the event activities of module 39 and
// mount training beside them. Switches are the settings of "other" and
// "xymw". It owns timer jobs 22, 27, 41, 42, 43, 59 and 67 and game modules
// 11, 16, 17, 18, 24, 25, 29, 39, 43 and 56.
class DailyRewards final : public Activity {
  public:
    static constexpr int64_t kHourlyPeriodMs = 3600000;
    static constexpr int64_t kHourlyFirstDelayMs = 4000;
    static constexpr int64_t kHourlyStepMs = 1000;
    static constexpr int64_t kSignInDelayMs = 5000;
    static constexpr int64_t kDewDelayMs = 500;
    static constexpr int64_t kDewPeriodMs = 10800000;
    static constexpr int64_t kShakePeriodMs = 5000;
    static constexpr int64_t kCopperShakeDelayMs = 1000;
    static constexpr int64_t kJadeShakeDelayMs = 2000;
    static constexpr int64_t kGiftListAfterNoneMs = 600000;
    static constexpr int64_t kGiftsAgainAfterNoneMs = 21600000;
    static constexpr int64_t kGiftsOffPeriodMs = 5000;
    static constexpr int64_t kGiftsAfterListMs = 1000;
    static constexpr int64_t kGiftListAfterDrawMs = 900000;
    static constexpr int64_t kShopPeriodMs = 10000;
    static constexpr int64_t kTreasureBowlDelayMs = 10000;
    static constexpr int32_t kCouponsForFireworks = 200;

    explicit DailyRewards(ActivityContext context);
    std::string_view Owner() const override { return owner::kDailyRewards; }
    bool Register(const SessionTables& tables) override;

    // Timer 22: the hourly collection.
    void CollectHourly();
    // Timer 27: the god dew.
    void CollectDew();
    // Timers 41 and 42: one shake of the money tree for silver or for jade.
    void ShakeForSilver();
    void ShakeForJade();
    // Timer 43: draws the first gift pack that can be drawn.
    void CollectGift();
    // Timer 59: two fireworks for coupons once a day.
    void BuyFireworks();
    // "删除所有邮件": asks for the mail list to delete every mail whose
    // attachments are taken. Runs under the session's document lock.
    void RemoveReadMail();

    void HandleMoneyTree(const RECVSTRCT& message);
    void HandleGifts(const RECVSTRCT& message);
    void HandleMail(const RECVSTRCT& message);
    void HandleSignIn(const RECVSTRCT& message);
    void HandleVip(const RECVSTRCT& message);
    void HandleShop(const RECVSTRCT& message);
    void HandleDragonBall(const RECVSTRCT& message);
    void HandleMissedRewards(const RECVSTRCT& message);

    EventRewards& Events() { return events_; }
    MountTraining& Mounts() { return mounts_; }

  private:
    void OnShake(const RECVSTRCT& message, const char* format, int countField,
                 const char* limitKey, int32_t timerId);
    void OnMailList(const RECVSTRCT& message);
    bool On(const char* key) const;
    int32_t Number(const char* key) const;

    ActivityContext context_;
    EventRewards events_;
    MountTraining mounts_;
};

}  // namespace wz3
