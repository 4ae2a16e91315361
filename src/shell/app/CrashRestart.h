#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace wz3 {

// What happens when the program crashes (a fatal signal on any thread, or
// std::terminate): `save` runs (the store and err.o), then the program starts
// again in place of the crashed one, with the same arguments, so that it logs
// the accounts recorded in err.o back in.
struct CrashRestartPlan {
    // The program to start again and its arguments (argv[0] first).
    std::string executable;
    std::vector<std::string> arguments;
    // Best effort: it runs in a crashed process. If it has not returned
    // within `saveSeconds`, the restart goes ahead without it.
    std::function<void()> save;
    unsigned saveSeconds = 10;
};

// Installs the handlers for SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT and
// std::terminate. Call once, from the main thread, before other threads start
// (they share its handlers); the plan is kept for the life of the process.
void InstallCrashRestart(CrashRestartPlan plan);

// Takes the save step out of the plan (the application is being torn down):
// a crash from here on only restarts.
void DisarmCrashSave();

// A crash that repeats at start-up must not restart the program for ever.
// The restart passes the times of the restarts so far to the new copy in
// this environment variable (milliseconds of the system's monotonic clock,
// which runs on across the restart in place, separated by commas); the new
// copy counts those of the last kRestartWindowMs, waits longer after each,
// and ends after kMostRestarts of them.
inline constexpr const char* kRestartsVariable = "WZ3_CRASH_RESTARTS";
inline constexpr int64_t kRestartWindowMs = 10 * 60 * 1000;
inline constexpr int kMostRestarts = 3;

struct RestartPace {
    // Restarts within the window, the one that started this copy included.
    int restarts = 0;
    // Wait this long before starting (1 s after the second restart, then 2 s).
    int64_t waitMs = 0;
    // Too many restarts: end instead of starting.
    bool stop = false;
};

// The pace for a start whose kRestartsVariable reads `history` at `nowMs`.
RestartPace PaceRestarts(std::string_view history, int64_t nowMs);

// First thing at start-up: waits as PaceRestarts asks after crashes, saying
// so through `report`. False when the program must end instead (the reason
// was reported).
bool WaitOutRepeatedCrashes(const std::function<void(std::string_view)>& report);

}  // namespace wz3
