#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace wz3 {

// Downloaded bytes as the text the file writer takes.
inline std::string_view BytesText(std::span<const uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace wz3
