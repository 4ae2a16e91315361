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

// The royal challenge ("王权争霸", game module 70): from 12:00 until 23:29 the
// account challenges the royal champion every 30 s until its day's count
// ("other"."Wqzb_count", done so far in "Wqzb_count_ed") is reached; a
// refused challenge is tried again at once, ten times at most. The daily
// routine's worship and tribute replies are logged here too.
class RoyalChallenge final : public Activity {
  public:
    static constexpr int64_t kOutsideHoursAgainMs = 5000;
    static constexpr int64_t kCountReachedAgainMs = 30000;
    static constexpr int64_t kCooldownMs = 30000;
    // A retry appends one "0" to the tag; the tenth attempt is the last.
    static constexpr size_t kMostAttempts = 10;
    static constexpr int kFirstSecond = 12 * 3600;
    static constexpr int kLastSecond = 23 * 3600 + 29 * 60 + 59;

    explicit RoyalChallenge(ActivityContext context);
    std::string_view Owner() const override { return owner::kLadders; }
    bool Register(const SessionTables& tables) override;

    // Module 70.
    void Handle(const RECVSTRCT& message);
    // Timer 51.
    void ChallengeJob();

  private:
    void OnChallenge(const Reply& reply, const std::string& tag);
    int32_t Setting(const char* key) const;

    ActivityContext context_;
};

}  // namespace wz3
