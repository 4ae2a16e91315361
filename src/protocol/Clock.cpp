/*
 * Provides the two clocks behind the Clock interface. SystemClock reads steady_clock for ticks and
 * system_clock for wall time, and uses the C library's local zone for calendar conversions.
 * ManualClock keeps tick, wall time and a fixed UTC offset under one mutex. It converts calendar
 * times by its own arithmetic instead of the process time zone, and calls its subscribers after
 * Advance, SetWallMs or SetLocal.
 */
#include "protocol/Clock.h"

#include <chrono>

namespace wz3 {

namespace {

// What LocalTime gives for a moment the calendar cannot hold: every field
// -1, so that no clock window matches it.
std::tm Unconverted() {
    std::tm local{};
    local.tm_sec = local.tm_min = local.tm_hour = -1;
    local.tm_mday = local.tm_mon = local.tm_year = -1;
    local.tm_wday = local.tm_yday = local.tm_isdst = -1;
    return local;
}

// Days since 1970-01-01 of a proleptic Gregorian date (month 1..12).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // The count uses years that start in March, so the leap day falls last. An era is 400 years of
    // 146097 days, and 719468 moves the origin to 1970. Example, 1970-01-01: y 1969, era 4, yoe
    // 369, doy 306, doe 135080, and 4 × 146097 + 135080 − 719468 = 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;
}

}  // namespace

int64_t SystemClock::TickMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t SystemClock::WallMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::tm SystemClock::LocalTime(std::time_t t) const {
    std::tm local{};
    if (!localtime_r(&t, &local)) return Unconverted();
    return local;
}

std::time_t SystemClock::FromLocalTime(std::tm local) const {
    // Setting -1 lets mktime decide from the zone rules whether daylight saving applies.
    local.tm_isdst = -1;
    return std::mktime(&local);
}

SystemClock& SystemClock::Instance() {
    static SystemClock clock;
    return clock;
}

ManualClock::ManualClock(int64_t wallMs, int utcOffsetSeconds)
    : wallMs_(wallMs), utcOffset_(utcOffsetSeconds) {}

int64_t ManualClock::TickMs() const {
    std::lock_guard lock(mutex_);
    return tickMs_;
}

int64_t ManualClock::WallMs() const {
    std::lock_guard lock(mutex_);
    return wallMs_;
}

std::tm ManualClock::LocalTime(std::time_t t) const {
    int offset;
    {
        std::lock_guard lock(mutex_);
        offset = utcOffset_;
    }
    std::time_t shifted;
    // Shifting by the offset and converting as UTC gives local time with no daylight saving. A
    // shift that overflows time_t yields the all -1 result.
    if (__builtin_add_overflow(t, std::time_t(offset), &shifted)) return Unconverted();
    std::tm local{};
    if (!gmtime_r(&shifted, &local)) return Unconverted();
    local.tm_isdst = 0;
    return local;
}

std::time_t ManualClock::FromLocalTime(std::tm local) const {
    int offset;
    {
        std::lock_guard lock(mutex_);
        offset = utcOffset_;
    }
    // Normalise month overflow the way mktime does, then count days.
    int64_t year = int64_t(local.tm_year) + 1900 + local.tm_mon / 12;
    // tm_mon 13 becomes month 1 of the next year. tm_mon -1 adds 0 to the year, then becomes month
    // 11 of the year before. Days past the end of the month simply add on through tm_mday.
    int month = local.tm_mon % 12;
    if (month < 0) month += 12, --year;
    int64_t days = DaysFromCivil(year, unsigned(month + 1), 1) + local.tm_mday - 1;
    int64_t seconds =
        days * 86400 + int64_t(local.tm_hour) * 3600 + local.tm_min * 60 + local.tm_sec;
    // Subtracting the offset turns local seconds back into UTC.
    return std::time_t(seconds - offset);
}

int ManualClock::Subscribe(std::function<void()> moved) {
    std::lock_guard lock(mutex_);
    subscribers_.emplace_back(nextHandle_, std::move(moved));
    // Handles start at 1 and only increase, so Unsubscribe of an old handle cannot remove a later
    // subscriber.
    return nextHandle_++;
}

void ManualClock::Unsubscribe(int handle) {
    std::lock_guard lock(mutex_);
    std::erase_if(subscribers_, [handle](const auto& s) { return s.first == handle; });
}

void ManualClock::Advance(int64_t ms) {
    {
        std::lock_guard lock(mutex_);
        tickMs_ += ms;
        wallMs_ += ms;
    }
    Notify();
}

void ManualClock::SetWallMs(int64_t wallMs) {
    {
        std::lock_guard lock(mutex_);
        wallMs_ = wallMs;
    }
    Notify();
}

void ManualClock::SetLocal(int year, int month, int day, int hour, int minute, int second) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // Example: 2026-01-01 08:00 at an offset of 8 h gives 1767225600000 ms.
    SetWallMs(int64_t(FromLocalTime(local)) * 1000);
}

void ManualClock::SetUtcOffset(int seconds) {
    std::lock_guard lock(mutex_);
    // The offset changes without Notify, so subscribers are not told.
    utcOffset_ = seconds;
}

// The callbacks run on a copy taken under the lock and are called outside it. They may therefore
// read the clock or subscribe without locking the non-recursive mutex a second time.
void ManualClock::Notify() {
    std::vector<std::function<void()>> copy;
    {
        std::lock_guard lock(mutex_);
        for (const auto& s : subscribers_) copy.push_back(s.second);
    }
    for (const auto& moved : copy) moved();
}

}  // namespace wz3
