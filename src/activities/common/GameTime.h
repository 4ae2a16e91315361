#pragma once

#include <ctime>
#include <optional>

namespace wz3 {

class Clock;

// A time the game sends in ms since 1970 as local calendar time; none for a
// time outside the years 1970 to 9999 (the range the server clock takes) or
// one the calendar cannot hold.
std::optional<std::tm> LocalTimeOfGameMs(const Clock& clock, double ms);

}  // namespace wz3
