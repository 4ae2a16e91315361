#include "session/login/LoginRecord.h"

#include <charconv>

#include "protocol/Json.h"
#include "session/SettingValue.h"

namespace wz3 {

namespace {

std::string Text(const Json::Value& info, const char* name) {
    const Json::Value& v = MemberOf(info, name);
    return v.isString() ? v.asString() : std::string();
}

// A text as it is, a whole number that is not negative as its decimal text:
// records written by hand or by other tools carry "time" and "serverPort"
// as JSON numbers.
std::string DecimalText(const Json::Value& info, const char* name) {
    const Json::Value& v = MemberOf(info, name);
    if (v.isString()) return v.asString();
    if (v.isNumeric() && v.isUInt64()) return std::to_string(v.asUInt64());
    return {};
}

// A JSON string literal, quotes included.
std::string Quoted(std::string_view text) {
    return JsonCompact(Json::Value(std::string(text)));
}

// Characters, not bytes: a key is ASCII, but a damaged one need not be.
size_t CountCharacters(std::string_view text) {
    size_t count = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80) ++count;
    }
    return count;
}

bool AllDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// The timestamp as a JSON number: digits without leading zeros (a JSON
// reader refuses "0123"), and no more of them than any reader takes whole.
std::string TimestampNumber(std::string_view time) {
    if (!AllDigits(time)) return "0";
    const size_t first = time.find_first_not_of('0');
    if (first == std::string_view::npos) return "0";
    time.remove_prefix(first);
    return time.size() <= 18 ? std::string(time) : "0";
}

}  // namespace

LoginRecord ReadLoginRecord(const Json::Value& document) {
    const Json::Value& info = MemberOf(document, "info");
    LoginRecord r;
    r.username = Text(info, "username");
    r.server = Text(info, "server");
    r.flag = Text(info, "flag");
    r.time = DecimalText(info, "time");
    r.serverIP = Text(info, "serverIP");
    r.serverPort = DecimalText(info, "serverPort");
    return r;
}

bool IsDecimalMember(const Json::Value& member) {
    if (member.isString()) return AllDigits(member.asString());
    return member.isNumeric() && member.isUInt64();
}

bool LoginKeyUsable(std::string_view flag) {
    return CountCharacters(flag) >= kShortestLoginKey;
}

uint16_t LoginPort(std::string_view serverPort) {
    unsigned port = 0;
    const auto [end, ec] =
        std::from_chars(serverPort.data(), serverPort.data() + serverPort.size(), port);
    if (ec != std::errc() || end != serverPort.data() + serverPort.size() || port > 65535) return 0;
    return uint16_t(port);
}

std::string RoleCheckBody(const LoginRecord& record) {
    return "{\"account\":" + Quoted(record.username + "." + record.server) + "}";
}

std::string BuildLoginBody(const LoginRecord& record) {
    const std::string timestamp = TimestampNumber(record.time);
    return "{\"account\":" + Quoted(record.username + "." + record.server) +
           ",\"adult\":false,\"key\":" + Quoted(record.flag) +
           ",\"source\":0,\"timestamp\":" + timestamp + "}";
}

std::string SetNameBody(std::string_view name) {
    return "{\"name\":" + Quoted(name) + "}";
}

}  // namespace wz3
