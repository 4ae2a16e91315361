/*
 * Consumes whole request frames from the front of a byte buffer and hands each decoded body to a
 * callback.
 */
#include "world/RequestStream.h"

namespace wz3::sim {

std::optional<size_t> TakeRequests(std::span<const uint8_t> inbox,
                                   const std::function<void(codec::RequestRecord)>& request) {
    size_t used = 0;
    for (;;) {
        const auto size = codec::CompleteRequestFrame(inbox.subspan(used));
        if (!size) return std::nullopt;
        if (*size == 0) return used;
        // The body follows the frame's first 8 bytes; `used` advances even when decoding fails, so
        // such a frame is dropped.
        auto decoded = codec::DecodeRequestBody(inbox.subspan(used + 8, *size - 8));
        used += *size;
        if (decoded) request(std::move(*decoded.value));
    }
}

}  // namespace wz3::sim
