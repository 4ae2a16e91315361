#pragma once

#include <cstdint>
#include <string>

#include "protocol/WireMessage.h"

namespace wz3::sim {

// The body of the "0_2" reply: {"time": server ms}.
std::string TimeReplyBody(int64_t serverMs);
// The "0_-1" push: the server time in ms as decimal text.
WireMessage TimePush(int64_t serverMs);

}  // namespace wz3::sim
