#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace wz3 {

// The port a Chromium-family browser started with remote debugging usually
// listens on ("--remote-debugging-port=9222").
inline constexpr uint16_t kDefaultBrowserPort = 9222;

// Where the web side goes: the game operator's page host and CDN, the
// maker's version page and file hosting, and the key programs must be signed
// with. None of the addresses is built in: with no game page the resource
// check is off, with no version page the program looks for no update.
struct WebSettings {
    std::string gamePage;
    std::string cdnRoot;
    std::string versionPage;
    std::string hostingBase;
    // 64 hexadecimal digits; empty: the built-in release key.
    std::string updateKey;
    // How often the program looks for new versions (timer 9).
    int64_t checkSeconds = 3600;
    // The port of the browser's remote debugging that "登录新帐号" reads
    // the game pages from (on 127.0.0.1 only).
    uint16_t browserPort = kDefaultBrowserPort;
};

// The settings the command line gave; each one set wins over the file.
struct WebSettingOverrides {
    std::optional<std::string> gamePage;
    std::optional<std::string> cdnRoot;
    std::optional<std::string> versionPage;
    std::optional<std::string> updateKey;
};

// The settings file in the data folder: one JSON object with any of the
// members "gamePage", "cdnRoot", "versionPage", "hostingBase", "updateKey"
// (texts), "checkSeconds" (a number, at least 1) and "browserPort" (1 to
// 65535).
inline constexpr const char* kWebSettingsFile = "web.json";

struct LoadedWebSettings {
    WebSettings settings;
    // What was wrong with the file (it is then left as it is and not used).
    std::string problem;
};

LoadedWebSettings LoadWebSettings(const std::filesystem::path& dataDir,
                                  const WebSettingOverrides& overrides = {});

}  // namespace wz3
