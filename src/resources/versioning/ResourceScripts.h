#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace wz3 {

// The versions the game's "js/resource.js" publishes, as texts (they go into
// the download addresses as they stand) and as the numbers they are compared
// by.
struct PublishedVersions {
    std::string mainText;
    std::string dataText;
    double main = 0.0;
    double data = 0.0;
};

// `mainVersion = "…"` and `localDataVersion = "…"`; nothing when the script
// names either not.
std::optional<PublishedVersions> ParseResourceScript(std::string_view script);

// The CDN root of "config/conf_cdn.js" (`cndObj.root= "…"`); nothing when
// the script names none.
std::optional<std::string> ParseCdnRoot(std::string_view script);

}  // namespace wz3
