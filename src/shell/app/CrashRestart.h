#pragma once

#include <functional>
#include <string>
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

// The running program's own file, for CrashRestartPlan::executable.
std::string OwnExecutable();

}  // namespace wz3
