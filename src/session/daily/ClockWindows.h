#pragma once

#include <ctime>

namespace wz3 {

class ServerClock;

// The clock tests of the day's calendar, all on the server clock in the
// machine's time zone. A server time that cannot be converted has hour,
// minute and second -1, which lies in no window.

// The demon invasion's evening hours.
constexpr int kDemonFirstHour = 17;
constexpr int kDemonLastHour = 20;

// Hour and minute as one number, HH * 60 + MM (negative when unconverted).
constexpr int ClockMinute(int hour, int minute) {
    return hour * 60 + minute;
}
int MinuteOfDay(const std::tm& local);
// Hour and minute within first..last, both inclusive.
bool MinuteWithin(const std::tm& local, int first, int last);
// The hour of day at least `hour`, or within first..last inclusive.
bool HourAtLeast(const std::tm& local, int hour);
bool HourWithin(const std::tm& local, int first, int last);
// 0 <= now - start <= seconds - 1, with now the server's seconds of the day
// and start a clock text such as "20:59:00".
bool WithinSecondsAfter(const ServerClock& server, const char* start, int seconds);

}  // namespace wz3
