#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace wz3 {

// "old.o" beside an executable: the previous program, kept until the new one
// has shown that it starts.
std::filesystem::path PreviousExecutable(const std::filesystem::path& executable);

// Puts a new program in place of `executable` so that the path always names
// a whole program: the running file stays as "old.o" beside it (a second
// name for the same file where the file system allows it, else a copy), then
// the new bytes are written beside it and renamed over it, executable.
// Returns an empty text on success, else why not (the program is unchanged).
std::string ReplaceExecutable(const std::filesystem::path& executable,
                              std::span<const uint8_t> bytes);

// Puts "old.o" back in place of `executable`. Empty text on success.
std::string RestoreExecutable(const std::filesystem::path& executable);

}  // namespace wz3
