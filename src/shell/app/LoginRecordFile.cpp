#include "shell/app/LoginRecordFile.h"

#include "protocol/FileRead.h"
#include "protocol/Json.h"

namespace wz3 {

namespace {

// A login record file is a few hundred bytes; anything far larger is not one.
constexpr size_t kMaxFileBytes = 1 << 20;

bool NonEmptyText(const Json::Value& record, const char* member) {
    const Json::Value& value = record[member];
    return value.isString() && !value.asString().empty();
}

}  // namespace

LoginRecordRead ParseLoginRecord(const std::string& text) {
    LoginRecordRead read;
    Json::Value value = ParseJson(text);
    if (!value.isObject()) {
        read.error = "not a JSON object";
        return read;
    }
    if (value.isMember("info") && value["info"].isObject()) value = value["info"];
    if (!NonEmptyText(value, "username") || !NonEmptyText(value, "server")) {
        read.error = "no \"username\" and \"server\" texts";
        return read;
    }
    read.info = std::move(value);
    return read;
}

LoginRecordRead ReadLoginRecordFile(const std::filesystem::path& file) {
    // Says what is wrong with the path itself: missing, a folder, too large.
    FileRead bytes = ReadRegularFile(file, kMaxFileBytes);
    if (bytes.outcome != FileReadOutcome::Read) return {{}, bytes.error};
    LoginRecordRead read = ParseLoginRecord(bytes.bytes);
    if (!read.error.empty()) read.error = file.string() + ": " + read.error;
    return read;
}

}  // namespace wz3
