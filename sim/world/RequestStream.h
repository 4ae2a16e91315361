#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>

#include "codec/PayloadCodec.h"

namespace wz3::sim {

// Cuts the requests out of the bytes a client has sent so far: calls
// `request` for every whole game frame at the front that decodes (a frame
// that does not decode is skipped) and returns how many bytes those frames
// used; the rest waits for more. Nothing when the bytes do not start with a
// game frame: a real server hangs up then.
std::optional<size_t> TakeRequests(std::span<const uint8_t> inbox,
                                   const std::function<void(codec::RequestRecord)>& request);

}  // namespace wz3::sim
