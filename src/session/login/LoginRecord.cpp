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
    if (text.empty() || text.size() > 18) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

}  // namespace

LoginRecord ReadLoginRecord(const Json::Value& document) {
    const Json::Value& info = MemberOf(document, "info");
    LoginRecord r;
    r.username = Text(info, "username");
    r.server = Text(info, "server");
    r.flag = Text(info, "flag");
    r.time = Text(info, "time");
    r.serverIP = Text(info, "serverIP");
    r.serverPort = Text(info, "serverPort");
    return r;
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
    const std::string timestamp = AllDigits(record.time) ? record.time : "0";
    return "{\"account\":" + Quoted(record.username + "." + record.server) +
           ",\"adult\":false,\"key\":" + Quoted(record.flag) +
           ",\"source\":0,\"timestamp\":" + timestamp + "}";
}

std::string SetNameBody(std::string_view name) {
    return "{\"name\":" + Quoted(name) + "}";
}

}  // namespace wz3
