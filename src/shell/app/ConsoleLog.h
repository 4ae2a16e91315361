#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

#include "session/SessionView.h"

namespace wz3 {

// Headless mode's screen: every account's log lines, each prefixed with the
// account's display name, and the program's own lines, on one stream. Lines
// come from many threads and are written whole. Names and texts come from
// outside (account names, chat, server replies): their control characters
// are written escaped, so that none can move the cursor, retitle or clear
// the terminal, or fake a line of its own.
// `text` with every control character (C0, DEL, and C1 as UTF-8) written as
// "\xNN" ("\u00NN" for C1); everything else, Chinese text included, as it is.
std::string EscapeControlCharacters(std::string_view text);

class ConsoleLog final : public LogListener {
  public:
    explicit ConsoleLog(std::FILE* out = stdout) : out_(out) {}

    void LogLineAdded(std::string_view displayName, const std::string& line) override;
    // A line of the program's own: "wz3: <text>".
    void ProgramLine(std::string_view text);
    // A message box of the window: "wz3: <caption>: <text>" (no caption: "wz3: <text>").
    void Notice(std::string_view caption, std::string_view text);

  private:
    void Write(const std::string& text);

    std::FILE* out_;
    std::mutex mutex_;
};

}  // namespace wz3
