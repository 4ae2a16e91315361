/*
 * Checks AppTimers, a set of timers keyed by integer id and read against an injected ManualClock.
 * Arm sets a timer due after a delay, optionally repeating with a period. RunDue calls a job with
 * each due id, NextDue gives the earliest due tick, and Kill removes a timer. The fixture's RunDue
 * collects the ids fired in one pass.
 */
#include "shell/app/AppTimers.h"

#include <gtest/gtest.h>

#include <vector>

#include "protocol/Clock.h"

using namespace wz3;

namespace {

class AppTimersTest : public ::testing::Test {
  protected:
    std::vector<int> RunDue() {
        std::vector<int> ran;
        timers.RunDue([&](int id) { ran.push_back(id); });
        return ran;
    }

    ManualClock clock;
    AppTimers timers{clock};
};

TEST_F(AppTimersTest, OneShotRunsOnceWhenDue) {
    timers.Arm(5, 1000);
    clock.Advance(999);
    EXPECT_EQ(RunDue(), std::vector<int>{});
    // After 999 of the 1000 ms, the timer is due one tick from now.
    EXPECT_EQ(timers.NextDue(), clock.TickMs() + 1);
    clock.Advance(1);
    EXPECT_EQ(RunDue(), std::vector<int>{5});
    EXPECT_FALSE(timers.Armed(5));
    EXPECT_EQ(timers.NextDue(), std::nullopt);
}

TEST_F(AppTimersTest, PeriodicKeepsItsPeriodAndArmingAgainReplaces) {
    // The third argument is the period: the timer fires at 900000 ms and then again only when
    // another 900000 ms have passed.
    timers.Arm(8, 900000, 900000);
    clock.Advance(900000);
    EXPECT_EQ(RunDue(), std::vector<int>{8});
    clock.Advance(899999);
    EXPECT_EQ(RunDue(), std::vector<int>{});
    clock.Advance(1);
    EXPECT_EQ(RunDue(), std::vector<int>{8});

    timers.Arm(5, 1000);
    // Arming an id that is already armed replaces its due time, so the 1000 ms timer never fires.
    timers.Arm(5, 100);  // the bridge asks for the reload sooner
    clock.Advance(100);
    EXPECT_EQ(RunDue(), std::vector<int>{5});
    clock.Advance(1000);
    EXPECT_EQ(RunDue(), std::vector<int>{});
}

TEST_F(AppTimersTest, DueEntriesRunEarliestFirstAndJobsMayArmAndKill) {
    timers.Arm(15, 5050);
    timers.Arm(5, 1000);
    timers.Arm(16, 3000);
    clock.Advance(6000);
    std::vector<int> ran;
    timers.RunDue([&](int id) {
        ran.push_back(id);
        if (id == 5) timers.Kill(16);
        if (id == 15) timers.Arm(7, 0);
    });
    // The order is 5 (due at 1000) and then 15 (due at 5050). 16 (due at 3000) was killed by job 5
    // before its turn came, and 7, armed with no delay during the pass, still runs in that same
    // pass.
    EXPECT_EQ(ran, (std::vector<int>{5, 15, 7}));
}

TEST_F(AppTimersTest, ArmingWakesTheLoop) {
    int wakes = 0;
    timers.SetWakeHandler([&] { ++wakes; });
    timers.Arm(5, 100);
    timers.Kill(5);
    // Only Arm woke the loop; Kill did not.
    EXPECT_EQ(wakes, 1);
}

}  // namespace
