// A login record file as the user imports it, and the requests the session
// builds from the record: whatever the record holds, every body is one JSON
// object that names the record's own account.

#include <json/reader.h>
#include <json/value.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "session/login/LoginRecord.h"
#include "shell/app/LoginRecordFile.h"

using namespace wz3;

namespace {

void Require(bool holds) {
    if (!holds) std::abort();
}

Json::Value ParseObject(const std::string& text) {
    Json::CharReaderBuilder builder;
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value value;
    std::string errors;
    if (!reader->parse(text.data(), text.data() + text.size(), &value, &errors)) std::abort();
    Require(value.isObject());
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const LoginRecordRead read = ParseLoginRecord(std::string(reinterpret_cast<const char*>(data), size));
    if (!read.error.empty()) return 0;
    Json::Value document;
    document["info"] = read.info;
    const LoginRecord record = ReadLoginRecord(document);
    LoginKeyUsable(record.flag);
    LoginPort(record.serverPort);

    const std::string account = record.username + "." + record.server;
    Require(ParseObject(RoleCheckBody(record))["account"].asString() == account);
    const Json::Value login = ParseObject(BuildLoginBody(record));
    Require(login["account"].asString() == account);
    Require(login["key"].asString() == record.flag);
    ParseObject(SetNameBody(record.username));
    return 0;
}
