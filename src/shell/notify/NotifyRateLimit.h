#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "shell/notify/NotifyEvent.h"

namespace wz3 {

// Keeps notices from flooding a channel: each channel has a token bucket
// (`burst` notices at once, one more every `refillMs`), and the same kind
// about the same subject (an account, or an account and a text) passes at
// most once within `repeatMs`. Test notices pass the repeat rule but still
// take a token. Times are ticks of
// the program's clock; not thread-safe (the notifier's worker owns it).
class NotifyRateLimit {
  public:
    struct Limits {
        int burst = 5;
        int64_t refillMs = 60000;
        int64_t repeatMs = 600000;
    };

    void SetLimits(const Limits& limits) { limits_ = limits; }

    // Whether the kind about this subject may go out now at all (the repeat
    // rule); when it may, the moment is noted.
    bool TakeRepeat(NotifyKind kind, const std::string& subject, int64_t nowMs);
    // Whether `channel` has a token now; when it has, one is taken.
    bool TakeToken(const std::string& channel, int64_t nowMs);

  private:
    struct Bucket {
        double tokens = 0;
        int64_t filledAtMs = 0;
    };

    Limits limits_;
    std::map<std::string, Bucket> buckets_;
    std::map<std::pair<NotifyKind, std::string>, int64_t> lastSentMs_;
};

}  // namespace wz3
