#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wz3 {

// A request typed on the debug page in the layout of a send-trace entry: the
// code between the first "[" and the first "]", the body after the first line
// break, trimmed.
struct TypedRequest {
    std::string code;
    std::string body;
};
// Nothing when the text holds no "[...]".
std::optional<TypedRequest> ParseTypedRequest(std::string_view text);

// Captured game bytes from "hex.txt": white space removed, then pairs of hex
// digits (any other character counts as the digit 0); a last lone digit is
// ignored.
std::vector<uint8_t> DecodeHexDump(std::string_view text);

}  // namespace wz3
