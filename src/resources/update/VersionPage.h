#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wz3 {

// A file the maker publishes: its version and the page it is downloaded from.
struct PublishedRelease {
    int32_t version = 0;
    std::string address;
};

// The maker's version page: markers anywhere in a plain text.
//
//   [content:<announcement>end]   "\n" (a backslash and an n) is a line break
//   [vermain:<version> <address>] the program
//   [verObj:<version> <address>]  the codec peer
struct VersionPage {
    std::optional<std::string> announcement;  // line breaks as CR LF
    std::optional<PublishedRelease> program;
    std::optional<PublishedRelease> codecPeer;
};

VersionPage ParseVersionPage(std::string_view page);

}  // namespace wz3
