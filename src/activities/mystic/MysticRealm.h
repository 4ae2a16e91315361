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

// The mystic realm ("神秘之境", game module 95): the account enters the realm
// of its chosen level ("other"."Smzj_lv") and hangs up in it segment by
// segment; a segment that yields rewards is followed by a challenge, fought
// again whenever the realm revives it.
class MysticRealm final : public Activity {
  public:
    static constexpr int64_t kOffAgainMs = 10000;
    static constexpr int64_t kEnterDelayMs = 100;
    static constexpr int64_t kSegmentDelayMs = 1000;
    static constexpr int64_t kNextLookMs = 61000;
    static constexpr int64_t kChallengeAfterMs = 3000;
    static constexpr int64_t kRetryMs = 5000;
    static constexpr int64_t kReviveMs = 10000;
    // A retry appends one "0" to the tag; a tag of this length is the last.
    static constexpr size_t kLongestRetryTag = 20;

    explicit MysticRealm(ActivityContext context);
    std::string_view Owner() const override { return owner::kLadders; }
    bool Register(const SessionTables& tables) override;

    // Module 95.
    void Handle(const RECVSTRCT& message);
    // Timer 50.
    void EnterJob();

  private:
    void OnStatus(const Reply& reply);
    void OnSegments(const Reply& reply);
    void OnHangUp(const Reply& reply, const std::string& tag);
    void OnChallenge(const Reply& reply, const std::string& tag);

    ActivityContext context_;
};

}  // namespace wz3
