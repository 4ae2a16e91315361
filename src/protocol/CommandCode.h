#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace wz3 {

// Addresses every request and message: a module number (0..255 on the wire)
// and an action number; a negative action marks a server push.
struct CommandCode {
    int32_t module = 0;
    int32_t action = 0;
    friend bool operator==(const CommandCode&, const CommandCode&) = default;
};

// "%d_%d", e.g. "22_1" or "32_-4".
std::string FormatCode(int32_t module, int32_t action);
inline std::string FormatCode(const CommandCode& c) {
    return FormatCode(c.module, c.action);
}

// Reads a code the way requesters write it: split at the first "_", each side
// a lenient decimal; a text without "_" gives module 0 and the whole text as
// the action.
CommandCode ParseCode(std::string_view text);

// Decimal conversion of the command code: an optional leading minus sign, then
// digits up to the first other character; 0 when there is no digit. Values
// beyond the 32-bit range stop at its bounds.
int32_t LenientDecimal(std::string_view text);

}  // namespace wz3
