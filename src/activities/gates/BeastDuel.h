#pragma once

#include <cstdint>
#include <string_view>

#include "activities/common/ActivityContext.h"
#include "session/SessionRecords.h"

namespace wz3 {

class SessionTables;

class Formations;
struct Reply;

// The beast duel ("决战凶兽", game module 96): from the page's hour timer 63
// asks for the duel's state once a day; with the day's fight still to make
// the account takes the duel's formation and fights, then claims each stage
// box the state lists.
class BeastDuel final {
  public:
    static constexpr int64_t kWaitMs = 5000;
    static constexpr int64_t kFightDelayMs = 5000;
    static constexpr int64_t kStateAfterFightMs = 2000;

    BeastDuel(ActivityContext context, Formations& formations);
    // Under the pass-the-gates group's owner.
    bool Register(const SessionTables& tables);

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
