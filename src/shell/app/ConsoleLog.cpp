#include "shell/app/ConsoleLog.h"

namespace wz3 {

void ConsoleLog::LogLineAdded(std::string_view displayName, const std::string& line) {
    std::string text;
    text.reserve(displayName.size() + line.size() + 2);
    text.append(displayName).append(" ").append(line).append("\n");
    Write(text);
}

void ConsoleLog::ProgramLine(std::string_view text) {
    Write("wz3: " + std::string(text) + "\n");
}

void ConsoleLog::Notice(std::string_view caption, std::string_view text) {
    if (caption.empty()) {
        ProgramLine(text);
    } else {
        ProgramLine(std::string(caption) + ": " + std::string(text));
    }
}

void ConsoleLog::Write(const std::string& text) {
    std::lock_guard lock(mutex_);
    std::fwrite(text.data(), 1, text.size(), out_);
    std::fflush(out_);
}

}  // namespace wz3
