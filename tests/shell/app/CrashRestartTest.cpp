/*
 * Checks PaceRestarts, which takes a comma-separated history of crash times in ms and the current
 * time. It returns how many recent crashes count, how long to wait and whether to stop. Within
 * kRestartWindowMs the first restart is immediate, the second and third wait 1000 and 2000 ms, and
 * a fourth stops.
 */
#include "shell/app/CrashRestart.h"

#include <gtest/gtest.h>

#include <string>

using namespace wz3;

namespace {

TEST(CrashRestart, RepeatedCrashesWaitLongerAndThenStop) {
    constexpr int64_t kNow = 50'000'000;
    const std::string recent = std::to_string(kNow - 1000);
    const std::string older = std::to_string(kNow - kRestartWindowMs - 1);
    struct Case {
        std::string history;
        int restarts;
        int64_t waitMs;
        bool stop;
    } cases[] = {
        {"", 0, 0, false},  // a start by hand
        {recent, 1, 0, false},
        {recent + "," + recent, 2, 1000, false},
        {recent + "," + recent + "," + recent, 3, 2000, false},
        {recent + "," + recent + "," + recent + "," + recent, 4, 0, true},
        // Crashes longer ago than the window do not count, nor what is no time.
        {older + "," + older + "," + older + "," + recent, 1, 0, false},
        {"x,," + recent + ",12a," + std::to_string(kNow + 5000), 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.history);
        const RestartPace pace = PaceRestarts(c.history, kNow);
        EXPECT_EQ(pace.restarts, c.restarts);
        EXPECT_EQ(pace.waitMs, c.waitMs);
        EXPECT_EQ(pace.stop, c.stop);
    }
}

}  // namespace
