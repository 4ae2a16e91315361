#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>

#include "activities/common/ActivityContext.h"
#include "session/Activity.h"
#include "session/Owners.h"
#include "session/SessionRecords.h"

namespace wz3 {

class Formations;

// The corps ("军团", game module 34): the daily silver donation (timer 52),
// the answer to the day's shop purchase, the member list, the distribution of
// the corps warehouse to members, and the beast cage ("凶兽牢笼"): summoning
// the beast at the hour set (timer 49), entering when the cage is open and
// attacking every 35 seconds until the beast falls, the cage closes or the
// attacks keep failing, with a status line of the beast's hit points and the
// time left, and its end (timer 55).
class Corps final : public Activity {
  public:
    static constexpr int64_t kDonationPeriodMs = 10000;
    static constexpr int64_t kSummonPeriodMs = 10000;
    static constexpr int64_t kDonationStep = 1000;
    static constexpr int64_t kStateAfterSummonMs = 1000;
    static constexpr int64_t kEnterDelayMs = 3000;
    static constexpr int64_t kStatePollMs = 10000;
    static constexpr int64_t kAttackCooldownMs = 35000;
    static constexpr int64_t kAttackRetryMs = 5000;
    static constexpr int64_t kEnterRetryMs = 3000;
    static constexpr int64_t kWarehouseAfterMs = 50;
    // How long a summoned beast stays in its cage.
    static constexpr int64_t kCageOpenMs = 30 * 60 * 1000;
    // Retries are counted as one "a" each in the request's tag.
    static constexpr size_t kLongestTag = 10;
    static constexpr const char* kLoginTag = "login";

    Corps(ActivityContext context, Formations& formations);
    std::string_view Owner() const override { return owner::kCorps; }
    bool Register(const SessionTables& tables) override;

    // Timer 52.
    void Donate();
    // Timer 49.
    void SummonWhenDue();
    // "立即召唤": summons the beast of the settings now.
    void SummonBeast();
    // Timer 55.
    void EndCage();
    // "立即分配": the ticked warehouse articles to the ticked members;
    // false (nothing sent) when either list has nothing ticked.
    bool Distribute();
    // "立即切换布阵".
    void SwitchToCageFormation();
    void Handle(const RECVSTRCT& message);

    // For the page, under the session's document lock.
    // The beast's hit points and the time it has left, counted down from
    // the last news of it; empty while no beast is known to be out.
    std::string CageStatus() const;
    Json::Value Members() const;    // "data"."34_20"."content"
    Json::Value Warehouse() const;  // "data"."34_21"."content"."articles"
    bool CageRunning() const { return cageRunning_; }

  private:
    void OnDonation(const Json::Value& reply);
    void OnPurchase(const Json::Value& reply);
    void OnMembers(const Json::Value& reply);
    void OnDistribution(const RECVSTRCT& message, int32_t code);
    void OnSummoned(int32_t code);
    void OnCageState(const RECVSTRCT& message, const Json::Value& reply);
    void OnEntered(const RECVSTRCT& message, const Json::Value& reply);
    void OnAttack(const RECVSTRCT& message, const Json::Value& reply);
    void ShowCageStatus(const Json::Value& boss) { cageBoss_ = boss; }
    // Time left before the beast of `boss` leaves its cage.
    int64_t CageMsLeft(const Json::Value& boss) const;
    bool SummonedToday() const;
    int32_t ChosenStar() const;
    std::string ChosenModel() const;

    ActivityContext context_;
    Formations& formations_;
    Json::Value cageBoss_;  // the beast of the last state, null when none
    bool cageRunning_ = false;  // between the first open state and the end
};

}  // namespace wz3
