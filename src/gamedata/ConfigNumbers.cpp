/*
 * Converts the number texts found in the game data into int32 and double values. A shared blank
 * skipper feeds an integer reader that clamps to the 32-bit range and a real reader built on
 * from_chars. MemberInt sends text members to the integer reader and all others to AsInt.
 */
#include "gamedata/ConfigNumbers.h"

#include <charconv>
#include <limits>

#include "protocol/Json.h"

namespace wz3 {

namespace {

std::string_view SkipBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || (text.front() >= '\t' && text.front() <= '\r')))
        text.remove_prefix(1);
    return text;
}

}  // namespace

int32_t TextToInt(std::string_view text) {
    text = SkipBlanks(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        // Stopping one past INT32_MAX keeps the int64 from overflowing while still letting
        // -2147483648 through exactly; "99999999999" stops at 9999999999 and clamps to INT32_MAX.
        if (value > int64_t(std::numeric_limits<int32_t>::max()) + 1) break;
    }
    if (negative) value = -value;
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    return int32_t(value);
}

double TextToReal(std::string_view text) {
    text = SkipBlanks(text);
    if (text.starts_with('+')) text.remove_prefix(1);
    double value = 0;
    // from_chars rejects a leading '+', hence the strip above; characters after the number are
    // ignored, so "1.5x" gives 1.5.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    (void)end;
    return error == std::errc() ? value : 0.0;
}

int32_t MemberInt(const Json::Value& value) {
    if (value.isString()) return TextToInt(value.asString());
    return AsInt(value);
}

}  // namespace wz3
