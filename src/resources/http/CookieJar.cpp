/*
 * Parses Set-Cookie values into name and value pairs kept in first-arrival order, and joins them
 * back into one Cookie header.
 */
#include "resources/http/CookieJar.h"

namespace wz3 {

void CookieJar::Take(std::string_view setCookieValue) {
    const std::string_view pair = setCookieValue.substr(0, setCookieValue.find(';'));
    const size_t equals = pair.find('=');
    const std::string_view name = pair.substr(0, equals);
    // A pair with no "=" becomes a name with an empty value.
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1);
    // A known name keeps its place and gets the new value, even in a full jar.
    for (Cookie& cookie : entries_) {
        if (cookie.name == name) {
            cookie.value = value;
            return;
        }
    }
    if (entries_.size() < kCapacity) entries_.push_back({std::string(name), std::string(value)});
}

std::string CookieJar::HeaderLine() const {
    if (entries_.empty()) return {};
    std::string line = "Cookie:";
    // Cookies a=1 and b=2 give "Cookie: a=1; b=2;", and pop_back drops the last ";".
    for (const Cookie& cookie : entries_) line += " " + cookie.name + "=" + cookie.value + ";";
    line.pop_back();
    return line;
}

}  // namespace wz3
