/*
 * Reads what is typed or saved on the debug page: a send-trace style entry is split into its code
 * and trimmed body, or a hex dump becomes bytes once every white-space character is removed.
 */
#include "session/DebugConsole.h"

namespace wz3 {

namespace {

constexpr std::string_view kWhiteSpace = " \t\r\n\v\f";

std::string_view Trim(std::string_view text) {
    const size_t first = text.find_first_not_of(kWhiteSpace);
    // Empty text, or text that is only white space, gives an empty view. For "  ab \n", first is 2
    // and last is 3, so the view is "ab".
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(kWhiteSpace);
    return text.substr(first, last - first + 1);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // Any other character reads as 0, so "g1" decodes like "01".
    return 0;
}

}  // namespace

std::optional<TypedRequest> ParseTypedRequest(std::string_view text) {
    const size_t open = text.find('[');
    const size_t close = text.find(']');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
        return std::nullopt;
    }
    TypedRequest request;
    request.code = std::string(text.substr(open + 1, close - open - 1));
    const size_t lineBreak = text.find('\n');
    if (lineBreak != std::string_view::npos) {
        request.body = std::string(Trim(text.substr(lineBreak + 1)));
    }
    return request;
}

std::vector<uint8_t> DecodeHexDump(std::string_view text) {
    // Files saved on any system are read alike: every kind of white space
    // and line break goes, not only spaces and "\r\n".
    std::string digits;
    digits.reserve(text.size());
    for (char c : text) {
        if (kWhiteSpace.find(c) == std::string_view::npos) digits.push_back(c);
    }
    std::vector<uint8_t> bytes;
    bytes.reserve(digits.size() / 2);
    // The i + 1 < size test stops before a last lone digit, so five digits give two bytes.
    for (size_t i = 0; i + 1 < digits.size(); i += 2) {
        bytes.push_back(uint8_t(HexDigit(digits[i]) * 16 + HexDigit(digits[i + 1])));
    }
    return bytes;
}

}  // namespace wz3
