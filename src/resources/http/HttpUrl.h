#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace wz3 {

// An address the HTTP client was given: one that starts with neither
// "http:" nor "https" is taken as "http://" + the address.
std::string CompleteUrl(std::string_view url);

struct UrlParts {
    std::string scheme;  // "http" or "https"
    std::string host;    // without the port
    unsigned port = 0;   // the address's port, or 80 / 443 by its scheme
    bool tls = false;
};

// The parts of a complete address; nothing when it is not one.
std::optional<UrlParts> SplitUrl(std::string_view url);

// "http://host" or "http://host:port" of an address (the page address a
// login was captured from); empty when it names no host.
std::string SiteOf(std::string_view url);

// Where a "Location:" sends the client from `base`: an absolute address as
// it stands, a relative one resolved against `base`. Empty when neither
// makes an address.
std::string ResolveLocation(std::string_view base, std::string_view location);

}  // namespace wz3
