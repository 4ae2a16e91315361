#include "protocol/Clock.h"
#include "protocol/ScaledClock.h"

#include <gtest/gtest.h>

using wz3::MachineWait;
using wz3::ManualClock;

TEST(ManualClock, LocalTimeFollowsItsZone) {
    ManualClock clock;
    clock.SetLocal(2026, 12, 12, 21, 30, 5);
    std::tm local = clock.LocalTime(std::time_t(clock.WallMs() / 1000));
    EXPECT_EQ(local.tm_year, 126);
    EXPECT_EQ(local.tm_mon, 11);
    EXPECT_EQ(local.tm_mday, 12);
    EXPECT_EQ(local.tm_hour, 21);
    EXPECT_EQ(local.tm_min, 30);
    EXPECT_EQ(local.tm_sec, 5);
    EXPECT_EQ(clock.WallMs() / 1000 % 86400, (21 - 8) * 3600 + 30 * 60 + 5);  // UTC+8

    clock.SetUtcOffset(0);
    EXPECT_EQ(clock.LocalTime(std::time_t(clock.WallMs() / 1000)).tm_hour, 13);

    std::tm overflow{};  // month 13 of 2026 is January 2027
    overflow.tm_year = 126, overflow.tm_mon = 12, overflow.tm_mday = 1;
    EXPECT_EQ(clock.LocalTime(clock.FromLocalTime(overflow)).tm_year, 127);
}

TEST(ManualClock, AdvanceMovesBothClocksAndTellsSubscribers) {
    ManualClock clock;
    int told = 0;
    int handle = clock.Subscribe([&] { ++told; });
    const int64_t wall = clock.WallMs();
    clock.Advance(86400000);
    EXPECT_EQ(clock.TickMs(), 86400000);
    EXPECT_EQ(clock.WallMs(), wall + 86400000);
    EXPECT_EQ(told, 1);
    clock.Unsubscribe(handle);
    clock.Advance(1);
    EXPECT_EQ(told, 1);
}

// A faster clock over a hand-stepped machine clock: both of its clocks move
// `scale` ms for each ms of the machine's, and its wall time is the one any
// other clock with the same origin and scale reads, whenever it was made.
TEST(ScaledClock, RunsFasterFromItsOriginWheneverItWasMade) {
    using wz3::ScaledClock;
    ManualClock machine;
    const int64_t origin = machine.WallMs();
    const ScaledClock first(machine, 60, origin);
    EXPECT_EQ(first.WallMs(), origin) << "made at the origin, it reads the machine's now";
    const int64_t firstTick = first.TickMs();

    machine.Advance(1000);
    EXPECT_EQ(first.WallMs(), origin + 60000);
    EXPECT_EQ(first.TickMs() - firstTick, 60000);

    // A second process started 2 s after the origin (a restarted client)
    // reads what the first reads, then and later.
    machine.Advance(1000);
    const ScaledClock second(machine, 60, origin);
    EXPECT_EQ(second.WallMs(), first.WallMs());
    const int64_t tick = second.TickMs();
    machine.Advance(500);
    EXPECT_EQ(second.WallMs(), first.WallMs());
    EXPECT_EQ(second.WallMs(), origin + 2500 * 60);
    EXPECT_EQ(second.TickMs() - tick, 30000);

    // A PC clock set back meanwhile moves neither clock.
    machine.SetWallMs(origin - 86400000);
    EXPECT_EQ(first.WallMs(), origin + 2500 * 60);
    EXPECT_EQ(first.LocalTime(std::time_t(first.WallMs() / 1000)).tm_hour,
              machine.LocalTime(std::time_t(first.WallMs() / 1000)).tm_hour);
}

// How long the machine sleeps for a span of a clock's tick.
TEST(ScaledClock, TheMachineWaitsAScaledSpan) {
    using std::chrono::microseconds;
    ManualClock machine;
    const struct {
        double scale;
        int64_t ms;
        microseconds wait;
    } cases[] = {
        {1, 5000, microseconds(5000000)},
        {60, 60000, microseconds(1000000)},
        {1000, 10, microseconds(10)},
        {10000, 1, microseconds(1)},       // never below a microsecond
        {3, 1, microseconds(334)},         // rounded up: never woken early
        {60, 0, microseconds(0)},
        {60, -5, microseconds(0)},
        {0.5, 100, microseconds(100000)},  // below 1: the machine's pace
    };
    for (const auto& c : cases) {
        const wz3::ScaledClock clock(machine, c.scale, machine.WallMs());
        EXPECT_EQ(MachineWait(clock, c.ms), c.wait) << c.scale << " " << c.ms;
    }
    EXPECT_EQ(MachineWait(machine, 250), microseconds(250000));
    EXPECT_EQ(MachineWait(wz3::SystemClock::Instance(), -1), microseconds(0));
}
