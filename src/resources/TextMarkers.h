#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace wz3 {

// The text between the first `start` at or after `from` and the first `end`
// after it; nothing when either is missing.
std::optional<std::string_view> TextBetween(std::string_view text, std::string_view start,
                                            std::string_view end, size_t from = 0);

// The text in double quotes after `marker` (`name = "value"`); nothing when
// the marker or either quote is missing.
std::optional<std::string_view> QuotedAfter(std::string_view text, std::string_view marker);

}  // namespace wz3
