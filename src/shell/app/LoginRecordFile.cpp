#include "shell/app/LoginRecordFile.h"

#include "protocol/FileRead.h"
#include "protocol/Json.h"
#include "session/login/LoginRecord.h"

namespace wz3 {

namespace {

// A login record file is a few hundred bytes; anything far larger is not one.
constexpr size_t kMaxFileBytes = 1 << 20;

bool NonEmptyText(const Json::Value& record, const char* member) {
    const Json::Value& value = record[member];
    return value.isString() && !value.asString().empty();
}

// Why a "time" or "serverPort" the login cannot use is refused; empty when
// the member is usable or missing (a capture may lack the server's port).
std::string NumberProblem(const Json::Value& record, const char* member) {
    const Json::Value& value = record[member];
    if (value.isNull()) return {};
    if (!IsDecimalMember(value)) return "\"" + std::string(member) + "\" is no whole number";
    return {};
}

std::string PortProblem(const Json::Value& record) {
    if (std::string why = NumberProblem(record, "serverPort"); !why.empty()) return why;
    if (record["serverPort"].isNull()) return {};
    Json::Value document;
    document["info"] = record;
    if (LoginPort(ReadLoginRecord(document).serverPort) == 0)
        return "\"serverPort\" is no port from 1 to 65535";
    return {};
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
    const Json::Value& record = value;
    if (!NonEmptyText(record, "username") || !NonEmptyText(record, "server")) {
        read.error = "no \"username\" and \"server\" texts";
        return read;
    }
    for (const std::string& why : {NumberProblem(record, "time"), PortProblem(record)}) {
        if (why.empty()) continue;
        read.error = why;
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
