/*
 * Turns a game time in ms into local calendar time, or nothing.
 */
#include "activities/common/GameTime.h"

#include "protocol/Clock.h"

namespace wz3 {

std::optional<std::tm> LocalTimeOfGameMs(const Clock& clock, double ms) {
    constexpr double kLastMs = 253402300799000.0;  // 9999-12-31 23:59:59 UTC
    // The negated test also rejects NaN.
    if (!(ms >= 0 && ms <= kLastMs)) return std::nullopt;
    const std::tm local = clock.LocalTime(std::time_t(ms / 1000));
    if (local.tm_year == -1) return std::nullopt;
    return local;
}

}  // namespace wz3
