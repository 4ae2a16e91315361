#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "activities/common/ActivityContext.h"
#include "session/SessionRecords.h"

namespace wz3 {

class Formations;
class SessionTables;
struct Reply;

// The palace contest ("皇城争霸", game module 37): signed up during the day,
// entered from the calendar's "37_3" at 19:29, and then a loop of entering
// the second floor ("37_11"), reading who holds it ("37_10"), attacking the
// enemy crystal ("37_7") or setting up the defence ("37_13"), each step
// delayed by the cooldown the server names, until it announces the end.
// Timer 20 polls the status ("37_16") every 4 s meanwhile.
class PalaceContest {
  public:
    // A named cooldown end is held this much longer, to be sure it is over.
    static constexpr double kCooldownMarginMs = 500;
    static constexpr int64_t kPollMs = 4000;
    static constexpr int64_t kPollFirstMs = 1000;
    static constexpr int64_t kFloorErrorMs = 1000;
    static constexpr int64_t kAttackRetryMs = 2000;
    static constexpr int64_t kRetryMs = 3000;
    static constexpr int64_t kAttackMarginMs = 1100;
    // Before 19:30 the first move comes this long after the next full minute.
    static constexpr int kFirstMoveSecond = 61;
    static constexpr int32_t kEnemyGone = -11;

    PalaceContest(ActivityContext context, Formations& formations);
    // Its module handler and timer job, for the group's owner.
    bool Register(const SessionTables& tables);

    // Module 37.
    void Handle(const RECVSTRCT& message);

    // `palaceCooldownAt` and `palaceSide`.
    double CooldownAt() const { return cooldownAt_; }
    const std::string& Side() const { return side_; }

  private:
    void OnSignUpState(const Reply& reply);
    void OnSignUp(const RECVSTRCT& message);
    void OnEntry(const Reply& reply);
    void OnSecondFloor(const Reply& reply);
    void OnFloorState(const Reply& reply);
    void OnDefence(const RECVSTRCT& message);
    void OnAttack(const Reply& reply);
    void OnPush(const Reply& reply);
    void OnAttacked(const Reply& reply);
    void Poll();

    // Takes a named cooldown end when it is later than the one held.
    void MergeCooldown(const Json::Value& time);
    // max(floor, `palaceCooldownAt` − now + extra).
    int64_t Wait(int64_t floor, int64_t extra) const;
    bool Current() const;
    void Send(const char* code, int64_t delayMs, std::string body = {});

    ActivityContext context_;
    Formations& formations_;
    double cooldownAt_ = 0;
    std::string side_;
};

}  // namespace wz3
