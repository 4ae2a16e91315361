#pragma once

#include <json/value.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "session/ServerClock.h"

namespace wz3 {

// One account's log: the lines of "LOGLIST" in the account document, newest
// last, and, when the account's "saveLog" setting is on, one text file per
// server-clock day in the account's folder under "日志".
//
// The pump and the window thread both write lines and the window reads them;
// "LOGLIST" is touched only under this object's lock (the session's log lock).
// The caller holds the session's document lock, so the document itself does
// not change underneath.
class AccountLog {
  public:
    static constexpr size_t kMaxLines = 1000;
    static constexpr size_t kLinesDropped = 500;

    AccountLog(Json::Value& document, const ServerClock& clock, std::filesystem::path dataDir);

    // "%s(%s)" of the character name and the server: names the log folder.
    void SetDisplayName(std::string name);
    std::string DisplayName() const;
    // Appends "【<server time>】 <text>" and returns that line.
    std::string Add(std::string_view text);
    void Clear();
    std::vector<std::string> Lines() const;

    // The daily file a line written now goes to.
    std::filesystem::path TodaysFile() const;

  private:
    void AppendToFile(const std::string& line) const;

    Json::Value& document_;
    const ServerClock& clock_;
    const std::filesystem::path dataDir_;
    mutable std::mutex mutex_;
    std::string displayName_;
};

}  // namespace wz3
