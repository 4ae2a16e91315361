#pragma once

#include <cstdio>
#include <string>
#include <type_traits>

namespace wz3 {

namespace detail {
template <typename T>
auto FormatArgument(const T& value) {
    if constexpr (std::is_same_v<T, std::string>) {
        return value.c_str();
    } else {
        return value;
    }
}
}  // namespace detail

// printf-style text of any length (log lines, status lines, request bodies);
// std::string arguments may be passed for %s.
template <typename... Args>
std::string Format(const char* format, const Args&... args) {
    const int n = std::snprintf(nullptr, 0, format, detail::FormatArgument(args)...);
    if (n <= 0) return {};
    std::string text(size_t(n) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, detail::FormatArgument(args)...);
    text.resize(size_t(n));
    return text;
}

}  // namespace wz3
