#pragma once

#include <cstdint>
#include <string>

namespace wz3 {

// The program's version number, and its text: "%2.2f" with a "." before the
// last digit (1.43 is "1.4.3").
inline constexpr double kProgramVersionNumber = 1.43;
std::string ProgramVersionText(double version = kProgramVersionNumber);

// "霁峦 - 辅助精灵 V1.4.3"; a running copy's window is found by its start.
inline constexpr const char* kProgramTitleStart = "霁峦 - 辅助精灵";
std::string WindowTitle();

// What the About box says.
std::string AboutText();

// "运行:%03d小时%02d分%02d秒" for the time since the window started.
std::string RunTimeText(int64_t elapsedMs);

}  // namespace wz3
