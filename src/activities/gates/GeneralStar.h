#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "activities/common/ActivityContext.h"
#include "session/SessionRecords.h"

namespace wz3 {

class SessionTables;

struct Reply;

// The general star ("将星", game module 64): a tower of floors whose cards
// hide monsters and boxes. Entered by the calendar at chain position 6 with
// the day's counters ("64_1") and the chosen map's floor ("64_2"); from there
// on this group challenges the unfinished monsters, turns cards while free
// turns last, moves to the next floor once a floor is cleared, claims the
// last floor's reward and resets while resets last, and leaves when nothing
// is left to do.
class GeneralStar final {
  public:
    static constexpr int64_t kFloorDelayMs = 3000;
    static constexpr int64_t kChallengeAgainMs = 2000;
    static constexpr int64_t kTurnMs = 200;
    static constexpr int64_t kNextFloorMs = 200;
    static constexpr int64_t kRewardMs = 1000;
    static constexpr int64_t kResetAfterRewardMs = 5000;
    static constexpr int64_t kResetMs = 200;
    static constexpr int64_t kRetryMs = 3000;
    static constexpr int64_t kAfterLossMs = 4000;
    static constexpr int32_t kLimit = 5;
    static constexpr int32_t kLongLimit = 20;
    static constexpr size_t kRetryTagLength = 10;
    static constexpr int32_t kBusyCode = -12;
    static constexpr const char* kLastDoor = "8";

    explicit GeneralStar(ActivityContext context);
    // Under the pass-the-gates group's owner.
    bool Register(const SessionTables& tables);

    // Module 64.
    void Handle(const RECVSTRCT& message);

  private:
    void OnFloor(const Reply& reply);
    void OnCard(const Reply& reply, const RECVSTRCT& message);
    void OnFight(const Reply& reply);
    void OnNextFloor(const Reply& reply);
    void OnReset(const Reply& reply);
    void OnFloorReward(const Reply& reply);

    // "64_2" with the chosen map.
    void AskFloor();
    void Leave();
    int32_t Limit() const;
    bool Setting(const char* key) const;
    Json::Value& Counters();

    ActivityContext context_;
};

}  // namespace wz3
