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

    // The server times a session takes: 1970 up to the end of the year 9999,
    // in ms since 1970 UTC. Beyond that a reported time is damage, not news.
    static constexpr double kEarliestServerMs = 0;
    static constexpr double kLatestServerMs = 253402300799999.0;

    // The server reported `serverMs` (ms since 1970 UTC) just now. A time
    // that is not a number or lies outside the range above is refused (false)
    // and the clock keeps what it had.
    bool Sync(double serverMs);

    double ServerNowMs() const;
    int64_t ServerNowSec() const;
    // hour * 3600 + minute * 60 + second of the local time of ServerNowSec(),
    // each part that cannot be converted counting as -1 (so -3661 for a time
    // the calendar cannot hold, which lies in no window of the day).
    int ServerSecondsOfDay() const;
    // Local calendar time of ServerNowSec(); every field is -1 when it cannot
    // be converted.
    std::tm ServerLocalTime() const;
    // ServerLocalTime() in a strftime format, e.g. "%m-%d %H:%M:%S"; a time
    // that cannot be converted shows each field as question marks.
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
