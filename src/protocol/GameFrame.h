#pragma once

#include <cstdint>
#include <span>

#include "protocol/WireMessage.h"

namespace wz3 {

// Incoming game frame: marker -1, body length L, then the L body bytes. The
// program reads only the fields below; the rest of the body is the codec
// peer's business.
namespace game_frame {
constexpr int32_t kMarker = -1;
constexpr uint32_t kHeaderSize = 8;           // marker + L
constexpr int32_t kMinBodyLength = 30;        // smallest valid L
constexpr int32_t kMaxBodyLength = 22479999;  // largest valid L
constexpr uint32_t kCodeAt = 5;               // body offsets
constexpr uint32_t kSeqAt = 9;
constexpr uint32_t kActionAt = 25;
constexpr uint32_t kModuleAt = 29;
constexpr uint32_t kPayloadAt = 30;
// Outgoing frames: the program stamps the request's sequence number here.
constexpr uint32_t kOutgoingSeqAt = 13;
}  // namespace game_frame

// Writes `seq` as a big-endian float64 at offset 13 of an outgoing game frame.
// Returns false, writing nothing, when the frame is too short to hold it.
bool StampSequence(std::span<uint8_t> gameFrame, double seq);

// The game answers 64_1 with a frame too short to carry a payload when the
// player has no general-star progress yet; the program stands in the counts
// the game would show for a fresh start.
extern const char* const kShort64Body;
constexpr int32_t kShort64Limit = 60;  // L below this is the short form

// True for the 64_1 frame that the receive path answers itself.
inline bool IsShort64Frame(int32_t module, int32_t action, int32_t bodyLength) {
    return module == 64 && action == 1 && bodyLength < kShort64Limit;
}

// Builds the message for a short 64_1 frame from its L body bytes.
WireMessage MakeShort64Message(std::span<const uint8_t> body);

}  // namespace wz3
