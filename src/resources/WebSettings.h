#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace wz3 {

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
// (texts) and "checkSeconds" (a number, at least 1).
inline constexpr const char* kWebSettingsFile = "web.json";

struct LoadedWebSettings {
    WebSettings settings;
    // What was wrong with the file (it is then left as it is and not used).
    std::string problem;
};

LoadedWebSettings LoadWebSettings(const std::filesystem::path& dataDir,
                                  const WebSettingOverrides& overrides = {});

}  // namespace wz3
