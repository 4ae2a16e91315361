/*
 * Converts command codes to and from their text form, with LenientDecimal reading the number on
 * each side.
 */
#include "protocol/CommandCode.h"

#include <cstdint>
#include <limits>

namespace wz3 {

std::string FormatCode(int32_t module, int32_t action) {
    return std::to_string(module) + "_" + std::to_string(action);
}

int32_t LenientDecimal(std::string_view text) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && text[i] == '-') negative = true, ++i;
    int64_t value = 0;
    constexpr int64_t kLimit = int64_t(std::numeric_limits<int32_t>::max()) + 1;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Capping at 2^31 keeps the sum from overflowing; a negative then reaches INT32_MIN, and a
        // positive value is clamped to INT32_MAX. "12ab" gives 12, while "-" and "+5" give 0.
        if (value > kLimit) value = kLimit;
    }
    if (negative) return int32_t(-value);
    return value > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                       : int32_t(value);
}

CommandCode ParseCode(std::string_view text) {
    // Only the first "_" splits the text: "1_2_3" gives module 1 and action 2.
    size_t cut = text.find('_');
    if (cut == std::string_view::npos) return {0, LenientDecimal(text)};
    return {LenientDecimal(text.substr(0, cut)), LenientDecimal(text.substr(cut + 1))};
}

}  // namespace wz3
