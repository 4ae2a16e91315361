#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "activities/common/ActivityContext.h"
#include "session/Activity.h"
#include "session/Owners.h"
#include "session/SessionRecords.h"

namespace wz3 {

struct Reply;

// World conquest ("征战天下", game module 90): the page starts a run of
// challenges against one point of "bushido.BushidoPointConfig"; the account
// challenges it while idle, waits out each cooldown, and stops at the first
// win, an error or the count given. The daily routine's status ("90_1") also
// brings the day's free search for war souls.
class WorldConquest final : public Activity {
  public:
    static constexpr int64_t kFirstChallengeMs = 1000;
    static constexpr int64_t kBusyAgainMs = 4000;
    static constexpr int64_t kAfterCooldownMs = 1000;
    static constexpr int64_t kChallengeDelayMs = 500;

    explicit WorldConquest(ActivityContext context);
    std::string_view Owner() const override { return owner::kLadders; }
    bool Register(const SessionTables& tables) override;

    // Module 90.
    void Handle(const RECVSTRCT& message);
    // Timer 56.
    void ChallengeJob();

    // The page's start button: `count` challenges of the point `pointId`.
    void Start(const std::string& pointId, int32_t count);
    // The page's stop button.
    void Stop();

    // For the page.
    int32_t Remaining() const { return conquestRemaining_; }
    const std::string& Target() const { return conquestTarget_; }
    int64_t CooldownSeconds() const;

  private:
    void OnStatus(const Reply& reply);
    void OnSearch(const Reply& reply);
    void OnChallenge(const Reply& reply);
    bool CoolingDown() const;
    double NowMs() const;

    ActivityContext context_;
    int32_t conquestRemaining_ = 0;
    std::string conquestTarget_;
    double conquestCooldownAt_ = 0;
};

}  // namespace wz3
