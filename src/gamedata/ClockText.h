#pragma once

#include <string>
#include <string_view>

namespace wz3 {

struct ClockText {
    bool ok = false;
    // "HH:MM" when ok, else the message to show.
    std::string text;
};

// The time-of-day check of the feature pages: the full-width colon counts
// as ":", the hour must be 0..23 and the minute 0..59; the result is both
// zero-padded to two digits.
ClockText NormalizeClockText(std::string_view text);

}  // namespace wz3
