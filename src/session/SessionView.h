#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "session/PlayerState.h"

namespace wz3 {

// The window's status block and log list as the displayed session sees them.
// Called on the session's pump thread as well as the window thread, with the
// session's document lock held: an implementation hands the change to its
// window thread and never waits for that thread.
class SessionView {
  public:
    virtual ~SessionView() = default;

    // Rewrites line `line` (0..7) of the status block in place.
    virtual void SetStatusLine(int line, const std::string& text) = 0;
    // Deletes the status block's lines and inserts these afresh.
    virtual void ShowStatusBlock(const std::array<std::string, kStatusLineCount>& lines) = 0;
    // Refills the log list, newest line first.
    virtual void ShowLog(const std::vector<std::string>& newestFirst) = 0;
    // Inserts a new line at the top of the log list.
    virtual void InsertLogLine(const std::string& line) = 0;
    // Sets the check boxes "保存登录key" and "输出文本日志".
    virtual void ShowLogSwitches(bool saveKey, bool saveLog) = 0;
};

// Told of every log line of every session, displayed or not (headless mode
// prints them). Called on the thread that wrote the line.
class LogListener {
  public:
    virtual ~LogListener() = default;
    virtual void LogLineAdded(std::string_view displayName, const std::string& line) = 0;
};

}  // namespace wz3
