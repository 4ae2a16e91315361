#pragma once

// How long until an armed job of a session's timer list is due.

#include <cstdint>
#include <optional>

#include "protocol/Clock.h"
#include "session/TimerList.h"

namespace wz3::test {

// The delay from the clock's tick now to the entry of `timerId` (negative
// when it is overdue); nothing when the id is not armed.
inline std::optional<int64_t> TimerDelay(const TimerList& timers, const Clock& clock,
                                         int32_t timerId) {
    const std::optional<TIMESTRCT> entry = timers.Find(timerId);
    if (!entry) return std::nullopt;
    return entry->dueTick - clock.TickMs();
}

}  // namespace wz3::test
