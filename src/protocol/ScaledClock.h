#pragma once

#include <chrono>
#include <cstdint>

#include "protocol/Clock.h"

namespace wz3 {

// The machine's clocks run `scale` times as fast, so that a day of timers,
// server-clock windows and day rollovers passes in minutes. Both clocks read
// the machine's at the origin (a moment of the machine's wall clock) and
// move `scale` ms for each ms of the machine's from there. Processes given
// the same scale and origin (a simulated world and its clients, or a program
// started again after a crash) read the same wall time, whenever each
// started. The time zone is the machine's.
class ScaledClock final : public Clock {
  public:
    // A scale below 1 counts as 1; the origin is the machine's WallMs() of
    // the moment both clocks agreed (usually the start of the first process).
    ScaledClock(const Clock& machine, double scale, int64_t originWallMs);

    int64_t TickMs() const override;
    int64_t WallMs() const override;
    std::tm LocalTime(std::time_t t) const override;
    std::time_t FromLocalTime(std::tm local) const override;
    int Subscribe(std::function<void()>) override { return 0; }
    void Unsubscribe(int) override {}

    double scale() const { return scale_; }
    int64_t originWallMs() const { return originWallMs_; }

  private:
    // The machine's tick elapsed since this clock was made, scaled.
    int64_t ScaledElapsedMs() const;

    const Clock& machine_;
    const double scale_;
    const int64_t originWallMs_;
    const int64_t machineTick0_;
    // This clock's wall time when it was made.
    const int64_t wall0_;
};

// How long the machine waits for `ms` of `clock`'s tick to pass: a waiter
// on the machine's time (a condition variable) sleeps this long. Rounded up,
// so never woken early, and at least a microsecond for a positive `ms`.
std::chrono::microseconds MachineWait(const Clock& clock, int64_t ms);

}  // namespace wz3
