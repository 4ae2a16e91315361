/*
 * Reads the maker's version page by searching for its markers with TextBetween. It takes the
 * announcement, turning each two-character "\n" into CR LF, and two releases, each given as a
 * version number and an address. A marker that is absent leaves its field unset.
 */
#include "resources/update/VersionPage.h"

#include <cstdlib>

#include "resources/TextMarkers.h"

namespace wz3 {

namespace {

std::optional<PublishedRelease> Release(std::string_view page, std::string_view marker) {
    const std::optional<std::string_view> entry = TextBetween(page, marker, "]");
    if (!entry) return std::nullopt;
    const size_t blank = entry->find(' ');
    PublishedRelease release;
    const std::string number(entry->substr(0, blank));
    // strtol reads only the leading digits, so "12a" gives 12 and a text without a number gives 0.
    release.version = int32_t(std::strtol(number.c_str(), nullptr, 10));
    if (blank != std::string_view::npos) {
        std::string_view address = entry->substr(blank + 1);
        while (!address.empty() && (address.front() == ' ' || address.back() == ' ')) {
            address =
                address.front() == ' ' ? address.substr(1) : address.substr(0, address.size() - 1);
        }
        release.address = std::string(address);
    }
    return release;
}

}  // namespace

VersionPage ParseVersionPage(std::string_view page) {
    VersionPage parsed;
    if (const auto content = TextBetween(page, "[content:", "end]")) {
        std::string text;
        for (size_t i = 0; i < content->size(); ++i) {
            if ((*content)[i] == '\\' && i + 1 < content->size() && (*content)[i + 1] == 'n') {
                text += "\r\n";
                ++i;
            } else {
                text += (*content)[i];
            }
        }
        parsed.announcement = std::move(text);
    }
    parsed.program = Release(page, "[vermain:");
    parsed.codecPeer = Release(page, "[verObj:");
    return parsed;
}

}  // namespace wz3
