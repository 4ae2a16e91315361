/*
 * Builds the ordered request header lines the HTTP client sends and finds the redirect address in
 * a response's header block. BuildRequestHeaders puts fixed headers around the caller's values,
 * splits the extra headers into lines and places Content-Length and the cookie line last.
 * ManualRedirectTarget scans the header text the client has gathered once a response's headers
 * end.
 */
#include "resources/http/HttpHeaders.h"

#include "resources/http/HttpClient.h"
#include "resources/http/PageText.h"

namespace wz3 {

std::vector<std::string> BuildRequestHeaders(const RequestHeaderInput& input) {
    std::vector<std::string> lines;
    // Only the Browser set carries the long browser Accept list; downloads accept any type.
    lines.push_back("Accept: " + std::string(input.kind == HeaderSet::Browser
                                                 ? HttpClient::kBrowserAccept
                                                 : std::string_view("*/*")));
    lines.push_back("User-Agent: " + std::string(input.userAgent));
    lines.push_back("Referer: " + std::string(input.referer));
    lines.push_back("Host: " + std::string(input.host));
    lines.emplace_back("Accept-Language: zh-CN");
    lines.emplace_back("UA-CPU: x86");
    lines.emplace_back("x-flash-version: 11,0,1,152");
    if (input.post) lines.emplace_back("Content-Type: application/x-www-form-urlencoded");
    lines.emplace_back("Cache-Control: no-cache");
    lines.emplace_back("Connection: Keep-Alive");
    std::string_view extra = input.extraHeaders;
    // Each pass takes text up to a line feed, drops a trailing CR and skips blank lines: "A:
    // 1\r\n\r\nB: 2" gives "A: 1" and "B: 2".
    while (!extra.empty()) {
        const size_t end = extra.find('\n');
        std::string_view line = extra.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (!line.empty()) lines.emplace_back(line);
        extra = end == std::string_view::npos ? std::string_view() : extra.substr(end + 1);
    }
    // Only a POST gets a length, after the extra headers and before the cookie line.
    if (input.post) lines.push_back("Content-Length: " + std::to_string(input.bodyLength));
    if (!input.cookieLine.empty()) lines.emplace_back(input.cookieLine);
    return lines;
}

std::string ManualRedirectTarget(std::string_view headers) {
    // A header line of its own ("Content-Location:" names no redirect).
    size_t at = FindNoCase(headers, "\nLocation:");
    if (at != std::string_view::npos) {
        // Steps past the line feed so the position points at "Location:".
        ++at;
    } else if (FindNoCase(headers.substr(0, 9), "Location:") == 0) {
        at = 0;
    } else {
        return {};
    }
    // Nine is the length of "Location:"; the value ends at the first CR or LF and is trimmed, so
    // "Location:  /a \r\n" gives "/a".
    std::string_view rest = headers.substr(at + 9);
    rest = rest.substr(0, rest.find('\r'));
    rest = rest.substr(0, rest.find('\n'));
    const size_t first = rest.find_first_not_of(" \t");
    // A value of only blanks gives empty, which the client treats as no redirect.
    if (first == std::string_view::npos) return {};
    const size_t last = rest.find_last_not_of(" \t");
    return std::string(rest.substr(first, last - first + 1));
}

}  // namespace wz3
