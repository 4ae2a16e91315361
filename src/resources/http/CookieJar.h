#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace wz3 {

// The HTTP client's own cookies: names and values in the order they first
// arrived, a later cookie of the same name replacing the value. Attributes
// (path, domain, expiry) are not kept: every cookie goes to every address.
class CookieJar {
  public:
    static constexpr size_t kCapacity = 200;

    struct Cookie {
        std::string name;
        std::string value;
    };

    // Takes one Set-Cookie header value: the text before the first ";",
    // split at the first "=". A full jar drops new names.
    void Take(std::string_view setCookieValue);
    // "Cookie:" and " name=value;" for every entry, the last ";" removed;
    // empty when the jar is.
    std::string HeaderLine() const;

    const std::vector<Cookie>& Entries() const { return entries_; }
    bool Empty() const { return entries_.empty(); }
    void Clear() { entries_.clear(); }

  private:
    std::vector<Cookie> entries_;
};

}  // namespace wz3
