/*
 * Implements the repeat rule and the per-channel token buckets over the notifier's tick times.
 */
#include "shell/notify/NotifyRateLimit.h"

#include <algorithm>

namespace wz3 {

bool NotifyRateLimit::TakeRepeat(NotifyKind kind, const std::string& subject, int64_t nowMs) {
    if (kind == NotifyKind::Test) return true;
    const auto key = std::make_pair(kind, subject);
    const auto found = lastSentMs_.find(key);
    // With repeatMs 600000, a pass at 0 means a refusal at 300000 and a pass again at 600000.
    if (found != lastSentMs_.end() && nowMs - found->second < limits_.repeatMs) return false;
    lastSentMs_[key] = nowMs;
    return true;
}

bool NotifyRateLimit::TakeToken(const std::string& channel, int64_t nowMs) {
    const double burst = double(std::max(limits_.burst, 1));
    // A new channel starts full, a burst below 1 counts as 1, and refillMs 0 never refills. With
    // burst 5 and refillMs 60000, 30000 ms after the last take adds 0.5 token.
    auto [found, added] = buckets_.try_emplace(channel, Bucket{burst, nowMs});
    Bucket& bucket = found->second;
    if (!added && limits_.refillMs > 0) {
        bucket.tokens = std::min(
            burst, bucket.tokens + double(nowMs - bucket.filledAtMs) / double(limits_.refillMs));
    }
    bucket.filledAtMs = nowMs;
    if (bucket.tokens < 1) return false;
    bucket.tokens -= 1;
    return true;
}

}  // namespace wz3
