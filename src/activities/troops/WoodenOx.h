#pragma once

#include <json/value.h>

#include <cstdint>
#include <string_view>

#include "activities/common/ActivityContext.h"
#include "session/Activity.h"
#include "session/Owners.h"
#include "session/SessionRecords.h"

namespace wz3 {

struct Reply;

// The wooden-ox troop training ("强兵-木牛流马", game module 67), a card
// game played hand after hand while the account is idle: timer 45 asks for
// the counters and the open hand ("67_1"), a new hand is dealt for silver
// ("67_3"), single cards showing unwanted resources are exchanged ("67_4")
// while a wanted resource already shows on enough cards, and the hand is
// claimed ("67_5"), which arms the timer for the next hand.
class WoodenOx final : public Activity {
  public:
    static constexpr int64_t kExchangeDelayMs = 500;
    static constexpr int64_t kClaimDelayMs = 1000;
    static constexpr int64_t kNextHandMs = 3000;
    static constexpr int64_t kBusyRetryMs = 5000;
    // The server's counters stop the game at this many.
    static constexpr int32_t kMaxDeals = 10;
    static constexpr int32_t kMaxChanges = 10;
    // A deal is not asked for with less silver than this.
    static constexpr int64_t kLeastSilver = 100000;

    explicit WoodenOx(ActivityContext context);
    std::string_view Owner() const override { return owner::kTroopTraining; }
    bool Register(const SessionTables& tables) override;

    // Timer 45.
    void Step();
    // Module 67.
    void Handle(const RECVSTRCT& message);

    // Exchanges made in the current hand (`woodenOxChanges`) and the
    // server's exchange count as last reported (`woodenOxChangeCount`).
    int32_t Changes() const { return changes_; }
    int32_t ChangeCount() const { return changeCount_; }

    // Asks to exchange one card of `cards` when the settings want it; true
    // when an exchange was requested.
    bool ChooseOxCard(const Json::Value& cards);

  private:
    void OnState(const Reply& reply);
    void OnDeal(const Reply& reply);
    void OnExchange(const Reply& reply);
    void OnClaim(const Reply& reply);
    void Claim();
    // Runs the card choice unless a limit is reached; claims the hand when
    // no exchange was asked for.
    void ExchangeOrClaim(const Json::Value& cards, bool withinLimits);

    ActivityContext context_;
    int32_t changes_ = 0;
    int32_t changeCount_ = 0;
};

}  // namespace wz3
