#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace wz3 {

// Which Accept header a request carries: the browser's (pages and forms) or
// any type (downloads).
enum class HeaderSet { Browser, Download };

struct RequestHeaderInput {
    HeaderSet kind = HeaderSet::Browser;
    bool post = false;
    std::string_view userAgent;
    std::string_view referer;
    std::string_view host;
    // One header per line (CR LF or LF between them).
    std::string_view extraHeaders;
    size_t bodyLength = 0;
    // The whole "Cookie:" header, or empty for none.
    std::string_view cookieLine;
};

// The request headers in the order the game's web client sends them, each
// without its line end.
std::vector<std::string> BuildRequestHeaders(const RequestHeaderInput& input);

// The address a response's "Location:" names (the text after it up to the
// line end, trimmed); empty when the headers have none.
std::string ManualRedirectTarget(std::string_view headers);

}  // namespace wz3
