#pragma once

#include <cstdint>
#include <ctime>
#include <mutex>
#include <string>
#include <string_view>

#include "protocol/Clock.h"

namespace wz3 {

// The game server's clock as a session knows it: the server time last
// reported and the tick at which it was reported. Every clock-time decision of
// a session reads this clock, never the PC clock; calendar fields are those of
// the machine's local time zone.
//
// Read by the receive and UI threads (message stamps, log lines) while the
// pump sets it, so the pair is kept under a small lock.
class ServerClock {
  public:
    // Starts from the PC clock, to whole seconds, until the server reports.
    explicit ServerClock(const Clock& clock);

    // The server reported `serverMs` (ms since 1970 UTC) just now.
    void Sync(double serverMs);

    double ServerNowMs() const;
    int64_t ServerNowSec() const;
    // Hour, minute and second of the local time of ServerNowSec(), each -1
    // when the time cannot be converted.
    int ServerSecondsOfDay() const;
    // Local calendar time of ServerNowSec(); tm_year is -1 (and every other
    // field too) when it cannot be converted.
    std::tm ServerLocalTime() const;
    // ServerLocalTime() in a strftime format, e.g. "%m-%d %H:%M:%S".
    std::string Format(const char* format) const;
    // Ticks from now until the server clock reaches the next whole second.
    int64_t MsToNextSecond() const;

    const Clock& clock() const { return clock_; }

  private:
    const Clock& clock_;
    mutable std::mutex mutex_;
    double serverMsAtSync_;
    double syncTick_;
};

// "HH:MM:SS" -> seconds of the day; "HH:MM" -> HH * 3600 + MM * 60; text
// without a colon -> -1. Each number is read as a plain decimal (non-digits
// read as 0).
int ParseClockTime(std::string_view text);

}  // namespace wz3
