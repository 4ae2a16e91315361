#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "codec/PayloadCodec.h"

// The codec peer's side of the bridge: it reads the client's bridge frames
// and answers each with exactly one frame (docs/wire-format.md).
namespace wz3::codec {

// The client empties its receive buffer once it holds 6,798,501 bytes, so no
// reply may be that long.
constexpr uint32_t kMaxReplyBytes = 6798500;
// Every reply has at least this frame length; the client drops shorter ones.
constexpr int32_t kMinReplyFrameLength = 20;
// The largest frame accepted from the client: room for a whole game data
// file of the largest size decoded, even if its stream does not shrink.
constexpr uint32_t kMaxRequestFrameLength = kMaxResourceBytes + (1u << 20);
constexpr int32_t kNothingDelivered = -100;

// The reply to one complete bridge frame from the client (marker, frame
// length, kind, owner id, kind fields). Anything that cannot be answered
// properly is answered with -100 for the same kind and owner.
std::vector<uint8_t> AnswerBridgeFrame(std::span<const uint8_t> frame);

// Cuts the client's byte stream into bridge frames. Bytes that cannot start a
// frame (wrong marker, impossible length) are skipped one at a time until a
// frame header appears again.
class BridgeFrameSplitter {
  public:
    void Append(std::span<const uint8_t> bytes);
    // The next complete frame, if one is held.
    std::optional<std::vector<uint8_t>> Next();
    // Bytes skipped so far because they started no frame.
    uint64_t skipped() const { return skipped_; }

  private:
    std::vector<uint8_t> held_;
    size_t start_ = 0;
    uint64_t skipped_ = 0;
};

}  // namespace wz3::codec
