/*
 * Implements the clock tests on a broken-down local time. Each test first turns away the -1 fields
 * of an unconverted time.
 */
#include "session/daily/ClockWindows.h"

#include "session/ServerClock.h"

namespace wz3 {

int MinuteOfDay(const std::tm& local) {
    if (local.tm_hour < 0 || local.tm_min < 0) return -1;
    return ClockMinute(local.tm_hour, local.tm_min);
}

bool MinuteWithin(const std::tm& local, int first, int last) {
    const int minute = MinuteOfDay(local);
    return minute >= 0 && minute >= first && minute <= last;
}

bool HourAtLeast(const std::tm& local, int hour) {
    return local.tm_hour >= 0 && local.tm_hour >= hour;
}

bool HourWithin(const std::tm& local, int first, int last) {
    return local.tm_hour >= 0 && local.tm_hour >= first && local.tm_hour <= last;
}

bool WithinSecondsAfter(const ServerClock& server, const char* start, int seconds) {
    const int since = server.ServerSecondsOfDay() - ParseClockTime(start);
    // The `seconds - 1` makes the window end early: with start 20:59:00 and 1800 s, 20:59:00 to
    // 21:28:59 pass and 21:29:00 does not.
    return since >= 0 && since <= seconds - 1;
}

}  // namespace wz3
