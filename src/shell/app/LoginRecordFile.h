#pragma once

#include <json/value.h>

#include <filesystem>
#include <string>

namespace wz3 {

struct LoginRecordRead {
    // The login record: a JSON object with text "username" and "server".
    Json::Value info;
    // Why the file gave no login record; empty when it did.
    std::string error;
};

// Reads a login record file: the JSON object that becomes an account's
// "info" ("username", "server", "flag", "time", "serverIP", "serverPort",
// ...), or a document holding it as its "info". The record is kept as it is.
LoginRecordRead ReadLoginRecordFile(const std::filesystem::path& file);

// The same for text already read.
LoginRecordRead ParseLoginRecord(const std::string& text);

}  // namespace wz3
