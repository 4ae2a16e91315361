#pragma once

#include <json/value.h>

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "session/CompactLines.h"
#include "session/ServerClock.h"

namespace wz3 {

// One account's log: the lines of "LOGLIST" in the account document, newest
// last, and, when the account's "saveLog" setting is on, one text file per
// server-clock day in the account's folder under "日志".
//
// The lines are kept beside the document rather than in it, most of them
// deflated (CompactLines): a JSON array costs a node and an allocation per
// line, several times the line's text, and a full log is a thousand lines on
// every account. "LOGLIST" is put
// back into the document only for the store to write it (WithListInDocument);
// a "LOGLIST" array that someone else puts into the document (a loaded
// account) becomes the log (AdoptList).
//
// The pump and the window thread both write lines and the window reads them;
// the lines are touched only under this object's lock (the session's log
// lock). The caller holds the session's document lock, so the document itself
// does not change underneath.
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

    // Takes a "LOGLIST" array found in the document over as the log and
    // removes it from the document. A "LOGLIST" that is not an array is left
    // where it is, the log empty, until the first line or clearing replaces it.
    void AdoptList();
    // Runs `use` with "LOGLIST" in the document as it would stand there (none
    // for an account that never had a log), then takes it over again.
    void WithListInDocument(const std::function<void()>& use);

    // The daily file a line written now goes to.
    std::filesystem::path TodaysFile() const;

  private:
    void AppendToFile(const std::string& line) const;
    void AdoptListLocked();
    // Before a line or a clearing: the document becomes an object and loses
    // any "LOGLIST" of its own, the log stands for it.
    void ReplaceListLocked();

    Json::Value& document_;
    const ServerClock& clock_;
    const std::filesystem::path dataDir_;
    mutable std::mutex mutex_;
    std::string displayName_;
    CompactLines lines_;
    // The document has a "LOGLIST" (maybe empty), which `lines_` holds.
    bool listed_ = false;
};

}  // namespace wz3
