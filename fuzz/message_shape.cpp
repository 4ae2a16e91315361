// The shape of a message nobody handles, as the drift list names it: any
// bytes from the game server. The shape stays within its bound, holds no
// control characters, and cuts no character in two.

#include <cstdlib>
#include <string>
#include <string_view>

#include "session/drift/MessageShape.h"

using namespace wz3;

namespace {

bool ValidUtf8Ends(const std::string& text) {
    // The text may be cut only after a whole character: its last byte is no
    // lead byte of a longer one.
    if (text.empty()) return true;
    const auto last = uint8_t(text.back());
    return last < 0xC0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const std::string shape = MessageShape(body);
    if (shape.size() > kMaxShapeBytes + std::string_view("…").size()) std::abort();
    for (char c : shape) {
        if (uint8_t(c) < 0x20) std::abort();
    }
    if (!ValidUtf8Ends(shape)) std::abort();
    return 0;
}
