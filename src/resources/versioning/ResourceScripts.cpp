#include "resources/versioning/ResourceScripts.h"

#include <cstdlib>

#include "resources/TextMarkers.h"

namespace wz3 {

namespace {

// A version is read as a number the way the game's own client reads it: the
// longest number at the start of the text ("1.0.3" is 1.0), 0 for none.
double VersionNumber(const std::string& text) {
    return std::strtod(text.c_str(), nullptr);
}

}  // namespace

std::optional<PublishedVersions> ParseResourceScript(std::string_view script) {
    const std::optional<std::string_view> main = QuotedAfter(script, "mainVersion = ");
    const std::optional<std::string_view> data = QuotedAfter(script, "localDataVersion = ");
    if (!main || !data) return std::nullopt;
    PublishedVersions versions;
    versions.mainText = std::string(*main);
    versions.dataText = std::string(*data);
    versions.main = VersionNumber(versions.mainText);
    versions.data = VersionNumber(versions.dataText);
    return versions;
}

std::optional<std::string> ParseCdnRoot(std::string_view script) {
    const std::optional<std::string_view> root = QuotedAfter(script, "cndObj.root= ");
    if (!root || root->empty()) return std::nullopt;
    return std::string(*root);
}

}  // namespace wz3
