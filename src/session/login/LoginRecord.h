#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace wz3 {

// The stored login record, "info" of the account document: the account name
// and server, the login key ("flag") with the timestamp that goes with it
// ("time", decimal text), and where the game server is.
struct LoginRecord {
    std::string username;
    std::string server;
    std::string flag;
    std::string time;
    std::string serverIP;
    std::string serverPort;
};

// Members that are missing or not text read as empty; "time" and
// "serverPort" may also be JSON numbers, whole and not negative, and read as
// their decimal text.
LoginRecord ReadLoginRecord(const Json::Value& document);

// Whether a "time" or "serverPort" member holds a number the login can use:
// a text of decimal digits or a whole JSON number that is not negative.
bool IsDecimalMember(const Json::Value& member);

// A key of 29 characters or fewer is no key the game hands out: no login is
// started with it.
constexpr size_t kShortestLoginKey = 30;
bool LoginKeyUsable(std::string_view flag);

// "serverPort" as a port; 0 (which no connect reaches) when it is no decimal
// number from 1 to 65535.
uint16_t LoginPort(std::string_view serverPort);

// The body of "10_4": {"account":"<username>.<server>"}.
std::string RoleCheckBody(const LoginRecord& record);
// The login body of "10_2" and "10_7":
// {"account":"<username>.<server>","adult":false,"key":"<flag>","source":0,"timestamp":<time>}.
// The texts are written as JSON strings (quotes and backslashes escaped) and
// the timestamp only as the decimal number it should be (leading zeros
// dropped; 0 when it is no number), so a damaged record cannot change the
// body's meaning.
std::string BuildLoginBody(const LoginRecord& record);
// The body of "10_8": {"name":"<name>"}, the name escaped as a JSON string.
std::string SetNameBody(std::string_view name);

}  // namespace wz3
