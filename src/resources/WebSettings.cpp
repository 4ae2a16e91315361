/*
 * Loads the web settings. ReadFile lays the members of the data folder's JSON file over the
 * defaults, checking each member it reads, and LoadWebSettings then lets each command-line
 * override that is set replace its value. A file with any bad member changes nothing and yields a
 * problem text instead.
 */
#include "resources/WebSettings.h"

#include <json/value.h>

#include <fstream>
#include <iterator>

#include "protocol/Json.h"

namespace wz3 {

namespace {

// The file's members over the defaults; a problem text when the file is not
// what it should be.
std::string ReadFile(const std::filesystem::path& path, WebSettings& settings) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened, a missing one included, leaves the defaults as they are and
    // reports no problem.
    if (!in) return {};
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const Json::Value file = ParseJson(text);
    if (!file.isObject()) return path.string() + " is not a JSON object; it is not used";
    // Members are written into a copy, so a bad member found late leaves the caller's settings
    // untouched; only the end of a fully checked file copies it back.
    WebSettings read = settings;
    for (auto [name, field] :
         {std::pair{"gamePage", &read.gamePage}, std::pair{"cdnRoot", &read.cdnRoot},
          std::pair{"versionPage", &read.versionPage}, std::pair{"hostingBase", &read.hostingBase},
          std::pair{"updateKey", &read.updateKey}}) {
        if (!file.isMember(name)) continue;
        if (!file[name].isString())
            return path.string() + ": \"" + name + "\" is not a text; the file is not used";
        *field = file[name].asString();
    }
    if (file.isMember("checkSeconds")) {
        // isIntegral is checked before asInt64, so a fraction or a text is refused rather than
        // converted; zero and negative counts are refused too.
        if (!file["checkSeconds"].isIntegral() || file["checkSeconds"].asInt64() < 1)
            return path.string() +
                   ": \"checkSeconds\" is not a number of seconds; the file is not used";
        read.checkSeconds = file["checkSeconds"].asInt64();
    }
    if (file.isMember("browserPort")) {
        const Json::Value& port = file["browserPort"];
        if (!port.isIntegral() || port.asInt64() < 1 || port.asInt64() > 65535)
            return path.string() + ": \"browserPort\" is not a port number; the file is not used";
        read.browserPort = uint16_t(port.asInt64());
    }
    settings = read;
    return {};
}

}  // namespace

LoadedWebSettings LoadWebSettings(const std::filesystem::path& dataDir,
                                  const WebSettingOverrides& overrides) {
    LoadedWebSettings loaded;
    loaded.problem = ReadFile(dataDir / kWebSettingsFile, loaded.settings);
    WebSettings& s = loaded.settings;
    if (overrides.gamePage) s.gamePage = *overrides.gamePage;
    if (overrides.cdnRoot) s.cdnRoot = *overrides.cdnRoot;
    if (overrides.versionPage) s.versionPage = *overrides.versionPage;
    if (overrides.updateKey) s.updateKey = *overrides.updateKey;
    return loaded;
}

}  // namespace wz3
