#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wz3 {

// err.o: one line "%d:%d" + CR LF per account that was logged in when the
// program crashed: its index in the account array and its login state.

struct CrashRecord {
    int index = 0;
    int loginState = 0;
};

// The text of err.o: a line for each account whose login state is above 1
// (logged in or running its automation); the others need no recovery.
std::string FormatCrashRecords(const std::vector<CrashRecord>& accounts);

// Writes err.o in `dataDir`, replacing any earlier one. Returns an empty
// text on success, otherwise what went wrong.
std::string WriteCrashRecords(const std::filesystem::path& dataDir,
                              const std::vector<CrashRecord>& accounts);

// A line of err.o: the number before the first ":" and the number after it,
// each read as far as it is a decimal number (nothing readable gives 0).
// Nothing for a line without ":".
std::optional<CrashRecord> ParseCrashRecord(std::string_view line);

// The lines of err.o text without their line ends.
std::vector<std::string> SplitCrashRecordLines(std::string_view text);

}  // namespace wz3
