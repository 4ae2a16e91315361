#pragma once

#include <cstdint>
#include <string_view>

#include "activities/common/ActivityContext.h"
#include "session/Activity.h"
#include "session/Owners.h"
#include "session/SessionRecords.h"

namespace wz3 {

class Formations;
struct Reply;

// The beast duel ("决战凶兽", game module 96): from the page's hour timer 63
// asks for the duel's state once a day; with the day's fight still to make
// the account takes the duel's formation and fights, then claims each stage
// box the state lists.
class BeastDuel final : public Activity {
  public:
    static constexpr int64_t kWaitMs = 5000;
    static constexpr int64_t kFightDelayMs = 5000;
    static constexpr int64_t kStateAfterFightMs = 2000;

    BeastDuel(ActivityContext context, Formations& formations);
    std::string_view Owner() const override { return owner::kPassTheGates; }
    bool Register(const SessionTables& tables) override;

    // Timer 63.
    void Start();
    // Module 96.
    void Handle(const RECVSTRCT& message);

  private:
    void OnState(const Reply& reply);
    void OnFight(const Reply& reply);
    void OnBox(const Reply& reply);

    ActivityContext context_;
    Formations& formations_;
};

}  // namespace wz3
