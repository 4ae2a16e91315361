/*
 * Keeps a settable wall time that advances with the base clock's tick: setting stores the new time
 * with the tick read at that moment, and each read adds the ticks passed since; the mutex keeps
 * that pair consistent.
 */
#include "world/SimClock.h"

#include <cstdio>
#include <string>

namespace wz3::sim {

SimClock::SimClock(Clock& base) : base_(base), startMs_(base.WallMs()), startTick_(base.TickMs()) {}

int64_t SimClock::NowMs() const {
    std::lock_guard lock(mutex_);
    // Example: set to 1000 when the tick read 40, a read at tick 290 gives 1250.
    return startMs_ + (base_.TickMs() - startTick_);
}

void SimClock::SetNowMs(int64_t ms) {
    std::lock_guard lock(mutex_);
    startMs_ = ms;
    startTick_ = base_.TickMs();
}

bool SimClock::SetLocal(std::string_view text) {
    int year, month, day, hour, minute, second = 0;
    char tail;
    const std::string s(text);
    const int n = std::sscanf(s.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &year, &month, &day, &hour,
                              &minute, &second, &tail);
    // Five fields is the form without seconds, which leaves second at 0; a seventh match means
    // text after the seconds, which is refused.
    if (n != 5 && n != 6) return false;
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 59)
        return false;
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    SetNowMs(int64_t(base_.FromLocalTime(local)) * 1000);
    return true;
}

}  // namespace wz3::sim
