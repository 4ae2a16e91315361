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

class Formations;
struct Reply;

// The cross-server contest ("跨服竞技", game module 98): the account signs up
// from 12:00 ("kfjz"."baoping"), and from the hour "kfjz"."attime" on
// challenges the free opponents of its list group by group (5 down to 1 with
// "kfjz"."CBA"), the strongest above its own power first with
// "kfjz"."ishigh", until its contest count is used up. The opponent list is
// remembered until the day's jobs are armed.
class CrossArena final : public Activity {
  public:
    static constexpr int32_t kOpensAtHour = 12;
    static constexpr int64_t kSignUpAgainMs = 10000;
    static constexpr int64_t kBeforeNoonAgainMs = 5000;
    static constexpr int64_t kBeforeHourAgainMs = 5000;
    static constexpr int64_t kChallengeDelayMs = 2000;
    static constexpr int64_t kAfterChallengeMs = 5000;

    CrossArena(ActivityContext context, Formations& formations);
    std::string_view Owner() const override { return owner::kLadders; }
    bool Register(const SessionTables& tables) override;

    // Module 98.
    void Handle(const RECVSTRCT& message);
    // Timer 70.
    void SignUpJob();
    // Timer 69.
    void ContestJob();

    // For the page, under the session's document lock: the remembered
    // opponent list (the content of the last "98_2"), null when none is.
    const Json::Value& Opponents() const { return opponents_; }

  private:
    void OnOpponents(const Reply& reply);
    void OnChallenge(const Reply& reply, const RECVSTRCT& message);
    void PickAndChallenge();
    bool Remembered() const { return opponents_.isObject(); }
    int32_t Hour() const;
    bool Setting(const char* key) const;

    ActivityContext context_;
    Formations& formations_;
    Json::Value opponents_;
};

}  // namespace wz3
