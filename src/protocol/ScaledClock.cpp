/*
 * Runs a clock faster than the machine's by a fixed scale, counting from the machine's tick taken
 * at construction, and turns waits on that clock into machine time.
 */
#include "protocol/ScaledClock.h"

#include <algorithm>
#include <cmath>

namespace wz3 {

ScaledClock::ScaledClock(const Clock& machine, double scale, int64_t originWallMs)
    : machine_(machine),
      scale_(std::isfinite(scale) ? std::max(scale, 1.0) : 1.0),
      originWallMs_(originWallMs),
      machineTick0_(machine.TickMs()),
      wall0_(originWallMs +
             int64_t(std::llround(double(machine.WallMs() - originWallMs) * scale_))) {}

int64_t ScaledClock::ScaledElapsedMs() const {
    // Counted from the machine's tick, not its wall clock: a PC clock set
    // back or forward meanwhile moves neither clock.
    return int64_t(std::llround(double(machine_.TickMs() - machineTick0_) * scale_));
}

int64_t ScaledClock::TickMs() const {
    return machineTick0_ + ScaledElapsedMs();
}

int64_t ScaledClock::WallMs() const {
    return wall0_ + ScaledElapsedMs();
}

std::tm ScaledClock::LocalTime(std::time_t t) const {
    return machine_.LocalTime(t);
}

std::time_t ScaledClock::FromLocalTime(std::tm local) const {
    return machine_.FromLocalTime(local);
}

std::chrono::microseconds MachineWait(const Clock& clock, int64_t ms) {
    if (ms <= 0) return std::chrono::microseconds(0);
    const auto* scaled = dynamic_cast<const ScaledClock*>(&clock);
    if (!scaled) return std::chrono::microseconds(ms * 1000);
    // With scale 60, a 1 ms wait is ceil(1000 / 60) = 17 µs of machine time.
    const double us = std::ceil(double(ms) * 1000.0 / scaled->scale());
    return std::chrono::microseconds(std::max<int64_t>(1, int64_t(us)));
}

}  // namespace wz3
