#pragma once

#include <cstdint>
#include <mutex>
#include <string_view>

#include "protocol/Clock.h"

namespace wz3::sim {

// The game server's clock: milliseconds since 1970 that run with the base
// clock's tick from whatever date and time the world was set to. The demo
// sets it to an evening to watch the evening events at any hour; tests run
// it on a hand-stepped clock.
class SimClock {
  public:
    // Starts at the base clock's wall time.
    explicit SimClock(Clock& base);

    int64_t NowMs() const;
    void SetNowMs(int64_t ms);
    // "YYYY-MM-DD HH:MM" or "YYYY-MM-DD HH:MM:SS", read in the base clock's
    // time zone (the zone the client shows the server time in). False, and
    // the clock unchanged, when the text is not such a date.
    bool SetLocal(std::string_view text);

    Clock& base() { return base_; }

  private:
    Clock& base_;
    mutable std::mutex mutex_;
    int64_t startMs_;
    int64_t startTick_;
};

}  // namespace wz3::sim
