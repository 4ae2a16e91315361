#pragma once

// Where the programs of this build are: every executable goes into one
// folder, the test programs' own, which ctest also names in WZ3_BIN_DIR.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace wz3::test {

inline std::filesystem::path BuiltProgramsFolder() {
    if (const char* dir = std::getenv("WZ3_BIN_DIR")) return dir;
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

// The path of a program of this build ("wz3", "wz3-codec", "wz3-sim").
inline std::string BuiltProgram(std::string_view name) {
    return (BuiltProgramsFolder() / name).string();
}

}  // namespace wz3::test
