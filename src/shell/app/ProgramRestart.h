#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wz3 {

// Why the program starts itself again once it has ended.
struct ProgramRestart {
    // A new program is in place of this one (its previous file kept as
    // "old.o" beside it): it must show within `healthyWithinMs` that it
    // starts, else the previous one is put back and started.
    bool updated = false;
    // The version of the new program (the previous one, put back, does not
    // take that version again).
    int32_t version = 0;
    // The program's file as it was started (the running file may have been
    // renamed since); empty: the running program's own.
    std::string executable;
};

// How long a new program has to report itself healthy.
inline constexpr int kHealthyWithinMs = 30000;

// Shown by a program that was put back because its successor did not start.
inline constexpr std::string_view kUpdateRestoredNotice =
    "新版本的程序没有正常启动，已恢复原来的程序。";

// Remembers a restart for when the program has ended (the runner's loop,
// window and locks are gone): the command line minus its one-time login
// imports.
void ScheduleProgramRestart(const ProgramRestart& restart, int argc, const char* const* argv);

// Called by main last: when a restart was scheduled, the program starts again
// in place of this process (the same process id) and this does not return;
// otherwise, or when that cannot be done, it returns `exitCode`.
//
// An updated program runs on probation: a watchdog process, forked before
// the new program starts, waits for its report (ReportStartedHealthy). When
// none comes in time, or the new program ends first, the watchdog ends it,
// puts "old.o" back in its place and starts that in its stead, which then
// shows kUpdateRestoredNotice and leaves that version alone.
int FinishWithScheduledRestart(int exitCode);

// A program on probation tells its watchdog that it has started (the data
// folder is its own, the accounts are loaded, the bridge listens). Nothing
// for a program that was started otherwise.
void ReportStartedHealthy();

// The version of a new program that did not start and was replaced by this
// one again; nothing when this start is not such a one.
std::optional<int32_t> RefusedUpdateVersion();

// The command line of an updated program: the same, without
// "--import-login FILE" (those accounts are stored by now).
std::vector<std::string> UpdateRestartArguments(int argc, const char* const* argv);

// Whether a program on probation started this process (its previous file
// must not be deleted as a leftover then).
bool OnProbation();

}  // namespace wz3
