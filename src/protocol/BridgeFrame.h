#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "protocol/ByteArray.h"
#include "protocol/WireMessage.h"

namespace wz3 {

// Frames between the program and the codec peer: marker -2, frameLength (bytes
// after that field), kind byte, 32-bit owner id, then the kind's own fields.
namespace bridge_frame {
constexpr int32_t kMarker = -2;
constexpr uint32_t kKindAt = 8;
constexpr uint32_t kOwnerAt = 9;
constexpr uint32_t kBodyAt = 13;
constexpr uint32_t kMinHeld = 16;  // less than this: wait for more
constexpr int32_t kMinFrameLength = 20;
constexpr int32_t kMaxFrameLength = 6800000;
constexpr int32_t kNothingDelivered = -100;  // at offset 13 of a peer reply
constexpr uint32_t kGreetingSize = 50;
constexpr uint32_t kGameDataExtra = 64;  // a kind-0 frame is L + 64 bytes
}  // namespace bridge_frame

enum class BridgeKind : uint8_t { GameData = 0, Request = 1, Resource = 2, Greeting = 3 };

// Kind 1: a request record for the codec peer to encode.
std::unique_ptr<ByteArray> BuildRequestFrame(uint32_t sessionId, int32_t action, uint8_t module,
                                             const std::string& body);
// Kind 0: the L body bytes of one received game frame, for the peer to decode.
std::unique_ptr<ByteArray> BuildGameDataFrame(uint32_t sessionId, const uint8_t* body, int32_t L);
// Kind 3: the first frame on every peer connection.
std::unique_ptr<ByteArray> BuildGreetingFrame(uint32_t serverId, const std::string& text,
                                              int32_t now);
// Kind 2: a downloaded game data file, for the peer to decode. The buffer is
// created at the size the resource download reserves.
constexpr uint32_t kResourceFrameSize = 2864721;
std::unique_ptr<ByteArray> BuildResourceFrame(uint32_t windowId, std::span<const uint8_t> file);

// The greeting text for a moment: the date and time the greeting was made.
std::string GreetingText(std::time_t now);

// What one parse of the bridge receive buffer found.
struct BridgeParse {
    enum class Outcome {
        NeedMore,       // the frame is not complete yet; nothing was consumed
        Discarded,      // bad marker or frame length: everything held was dropped
        Ignored,        // -100 at offset 13, or an unknown kind
        Message,        // kind 0: `message` for the session `ownerId`
        GameFrame,      // kind 1: `bytes` is the game frame to stamp and send
        Resource,       // kind 2: `bytes` is the decoded resource for local.o
        GreetingReply,  // kind 3
    };
    Outcome outcome = Outcome::NeedMore;
    uint8_t kind = 0;
    uint32_t ownerId = 0;
    WireMessage message;
    std::vector<uint8_t> bytes;

    // Every outcome but NeedMore is the peer's reply to the frame in flight.
    bool answersFrameInFlight() const { return outcome != Outcome::NeedMore; }
};

// Reads one frame from the start of `held`, the bytes received so far. Unless
// the frame is incomplete, everything held is dropped afterwards: the peer
// answers one frame at a time, so nothing after a frame belongs to the next.
BridgeParse ParseBridgeFrame(ByteArray& held);

}  // namespace wz3
