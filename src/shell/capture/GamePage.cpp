#include "shell/capture/GamePage.h"

#include <array>

#include "resources/TextMarkers.h"
#include "resources/http/HttpClient.h"

namespace wz3 {

namespace {

// The FlashVars keys in the order they are read, and the members they fill.
constexpr std::array<std::pair<std::string_view, const char*>, 5> kFlashVarsKeys{{
    {"username=", "username"},
    {"flag=", "flag"},
    {"&time=", "time"},
    {"agent=", "agent"},
    {"server=", "server"},
}};

std::string_view Trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The value after the first `key` in `vars`, up to the next "&" or the end.
std::string ValueOf(std::string_view vars, std::string_view key) {
    const size_t at = vars.find(key);
    if (at == std::string_view::npos) return {};
    const size_t begin = at + key.size();
    const size_t end = vars.find('&', begin);
    return std::string(vars.substr(begin, end == std::string_view::npos ? vars.npos : end - begin));
}

}  // namespace

std::optional<Json::Value> ReadFlashVars(std::string_view text) {
    const size_t flashVars = text.find("FlashVars");
    if (flashVars == std::string_view::npos) return std::nullopt;
    const size_t start = text.find("username=", flashVars);
    if (start == std::string_view::npos) return std::nullopt;
    const size_t quote = text.find('"', start);
    if (quote == std::string_view::npos) return std::nullopt;
    const std::string_view vars = text.substr(start, quote - start);
    Json::Value login(Json::objectValue);
    // The page text is already UTF-8 here: the page was read as GBK at the
    // edge (the HTTP client, the browser, a pasted file) unless it said it
    // was UTF-8, so the names need no further conversion.
    for (const auto& [key, member] : kFlashVarsKeys) login[member] = ValueOf(vars, key);
    return login;
}

std::optional<ServerAddress> ReadServerAddress(std::string_view script) {
    const std::optional<std::string_view> host = QuotedAfter(script, "configObj.serverIP");
    if (!host) return std::nullopt;
    const size_t portMarker = script.find("configObj.serverPort");
    if (portMarker == std::string_view::npos) return std::nullopt;
    const std::optional<std::string_view> port = TextBetween(script, "=", ";", portMarker);
    if (!port) return std::nullopt;
    return ServerAddress{std::string(*host), std::string(Trimmed(*port))};
}

std::string ConfigScriptAddress(std::string_view pageAddress) {
    const size_t slash = pageAddress.rfind('/');
    const std::string_view base =
        slash == std::string_view::npos ? std::string_view() : pageAddress.substr(0, slash + 1);
    return std::string(base) + std::string(kConfigScriptPath);
}

bool ParseGamePage(std::string_view text, std::string_view address, HttpClient& http,
                   Json::Value& capturedLogin) {
    std::optional<Json::Value> login = ReadFlashVars(text);
    if (!login) return false;
    capturedLogin = std::move(*login);
    capturedLogin["url"] = std::string(address);
    const HttpText script = http.GetText(ConfigScriptAddress(address));
    if (!script.ok) return false;
    const std::optional<ServerAddress> server = ReadServerAddress(script.text);
    if (!server) return false;
    capturedLogin["serverIP"] = server->host;
    capturedLogin["serverPort"] = server->port;
    return true;
}

}  // namespace wz3
