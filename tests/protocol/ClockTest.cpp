#include "protocol/Clock.h"

#include <gtest/gtest.h>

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
