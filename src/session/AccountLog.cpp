/*
 * Keeps one account's log lines beside its document and moves them in and out of the document's
 * "LOGLIST" member. Add and Clear first run ReplaceListLocked, which adopts any "LOGLIST" array
 * found there and strips the member, so the lines live only in `lines_` until WithListInDocument
 * writes them back for the store and AdoptList removes them again.
 */
#include "session/AccountLog.h"

#include <fstream>
#include <system_error>

#include "session/SafeFileName.h"
#include "session/SettingValue.h"

namespace wz3 {

namespace {

const char* const kLogList = "LOGLIST";
const char* const kLogFolder = "日志";

}  // namespace

AccountLog::AccountLog(Json::Value& document, const ServerClock& clock,
                       std::filesystem::path dataDir)
    : document_(document), clock_(clock), dataDir_(std::move(dataDir)) {}

void AccountLog::SetDisplayName(std::string name) {
    std::lock_guard lock(mutex_);
    displayName_ = std::move(name);
}

std::string AccountLog::DisplayName() const {
    std::lock_guard lock(mutex_);
    return displayName_;
}

std::string AccountLog::Add(std::string_view text) {
    std::lock_guard lock(mutex_);
    std::string line = "【" + clock_.Format("%m-%d %H:%M:%S") + "】 " + std::string(text);
    // Adopting first keeps a "LOGLIST" array that a loaded account brought; the new line then goes
    // after its lines.
    ReplaceListLocked();
    lines_.Append(line);
    // The file gets the line before trimming, so the daily file keeps every line the list later
    // drops.
    if (SettingOn(MemberOf(MemberOf(document_, "set"), "saveLog"))) {
        AppendToFile(line);
    }
    // Trims in one block: the 1001st line makes 1001 lines, the 500 oldest go and 501 stay, so the
    // next trim comes 500 lines later.
    if (lines_.size() > kMaxLines) lines_.DropOldest(kLinesDropped);
    return line;
}

void AccountLog::Clear() {
    std::lock_guard lock(mutex_);
    // Leaves `listed_` true, so the store's next write carries an empty "LOGLIST" rather than
    // none.
    ReplaceListLocked();
    lines_.Clear();
}

std::vector<std::string> AccountLog::Lines() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> lines;
    lines.reserve(lines_.size());
    lines_.ForEach([&lines](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

void AccountLog::AdoptList() {
    std::lock_guard lock(mutex_);
    AdoptListLocked();
}

void AccountLog::WithListInDocument(const std::function<void()>& use) {
    {
        std::lock_guard lock(mutex_);
        // A document that is no object any more was replaced whole, and its
        // log with it (AdoptListLocked forgets the lines then).
        if (listed_ && document_.isObject()) {
            Json::Value list(Json::arrayValue);
            lines_.ForEach([&list](std::string_view line) {
                list.append(Json::Value(line.data(), line.data() + line.size()));
            });
            document_[kLogList] = std::move(list);
        }
    }
    // The log lock is released before `use`, and AdoptList takes it again; on a throw as well the
    // list is taken back out of the document.
    try {
        use();
    } catch (...) {
        AdoptList();
        throw;
    }
    AdoptList();
}

void AccountLog::AdoptListLocked() {
    if (!document_.isObject()) {
        lines_.Clear();
        listed_ = false;
        return;
    }
    // No member at all: the lines already held stay as they are.
    if (!document_.isMember(kLogList)) return;
    const Json::Value& list = document_[kLogList];
    // A "LOGLIST" that is no array stays in the document and the log empties; ReplaceListLocked
    // removes it on the next line or clearing.
    if (!list.isArray()) {
        lines_.Clear();
        listed_ = false;
        return;
    }
    // A line that is not text reads as an empty line, as it always showed.
    lines_.Clear();
    for (const Json::Value& line : list) {
        const char* begin = nullptr;
        const char* end = nullptr;
        if (line.isString() && line.getString(&begin, &end))
            lines_.Append(std::string_view(begin, size_t(end - begin)));
        else
            lines_.Append({});
    }
    listed_ = true;
    document_.removeMember(kLogList);
}

void AccountLog::ReplaceListLocked() {
    AdoptListLocked();
    // Adopt runs first, so an array is taken over before the member is removed; only a non-array
    // "LOGLIST" is lost here.
    if (!document_.isObject()) document_ = Json::Value(Json::objectValue);
    document_.removeMember(kLogList);
    listed_ = true;
}

std::filesystem::path AccountLog::TodaysFile() const {
    std::string name;
    {
        std::lock_guard lock(mutex_);
        name = displayName_;
    }
    return dataDir_ / kLogFolder / SafeFileName(name) / clock_.Format("%m月%d日.txt");
}

void AccountLog::AppendToFile(const std::string& line) const {
    // A folder or file that cannot be made costs only the file copy: the line
    // stays in the list and on screen.
    const std::filesystem::path folder = dataDir_ / kLogFolder / SafeFileName(displayName_);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::ofstream file(folder / clock_.Format("%m月%d日.txt"), std::ios::binary | std::ios::app);
    if (file) file << line << '\n';
}

}  // namespace wz3
