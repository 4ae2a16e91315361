#include "session/AccountLog.h"

#include <fstream>
#include <system_error>

#include "session/SafeFileName.h"
#include "session/SettingValue.h"

namespace wz3 {

namespace {

const char* const kLogList = "LOGLIST";
const char* const kLogFolder = "日志";

Json::Value& LogList(Json::Value& document) {
    if (!document.isObject()) document = Json::Value(Json::objectValue);
    Json::Value& list = document[kLogList];
    if (!list.isArray()) list = Json::Value(Json::arrayValue);
    return list;
}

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
    Json::Value& list = LogList(document_);
    list.append(line);
    if (SettingOn(MemberOf(MemberOf(document_, "set"), "saveLog"))) {
        AppendToFile(line);
    }
    if (list.size() > kMaxLines) {
        Json::Value kept(Json::arrayValue);
        for (Json::ArrayIndex i = kLinesDropped; i < list.size(); ++i) kept.append(list[i]);
        list.swap(kept);
    }
    return line;
}

void AccountLog::Clear() {
    std::lock_guard lock(mutex_);
    LogList(document_) = Json::Value(Json::arrayValue);
}

std::vector<std::string> AccountLog::Lines() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> lines;
    const Json::Value& list = MemberOf(document_, kLogList);
    if (!list.isArray()) return lines;
    lines.reserve(list.size());
    for (const Json::Value& line : list) lines.push_back(line.isString() ? line.asString() : "");
    return lines;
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
