#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/WireMessage.h"

// The game payload encoding, shared by the codec peer and the simulated game
// world. The client never links this: it only moves the frames. The layout is
// described byte by byte in docs/wire-format.md.
namespace wz3::codec {

// A decode result: the value, or the reason the input was refused.
template <typename T>
struct Decoded {
    std::optional<T> value;
    std::string error;

    static Decoded Fail(std::string why) { return {std::nullopt, std::move(why)}; }
    explicit operator bool() const { return value.has_value(); }
};

// A request as the game server reads it out of an outgoing game frame.
struct RequestRecord {
    double seq = 0.0;
    int32_t action = 0;
    uint8_t module = 0;
    std::string body;
};

constexpr uint32_t kRequestMagic = 0x575A3351;   // "WZ3Q"
constexpr uint32_t kReplyMagic = 0x575A3352;     // "WZ3R"
constexpr uint32_t kResourceMagic = 0x4B515831;  // "KQX1"
constexpr uint8_t kFlagDeflated = 0x01;
// Bodies shorter than this travel as they are; longer ones are deflated.
constexpr uint32_t kDeflateFrom = 256;
// No JSON text of the game comes near this; larger counts are refused before
// anything is allocated.
constexpr uint32_t kMaxJsonBytes = 64u << 20;
constexpr uint32_t kMaxResourceBytes = 256u << 20;

// Client to server: the complete outgoing game frame for a request (marker,
// length and body), with `seq` at offset 13 (the client stamps it again).
std::vector<uint8_t> EncodeRequestFrame(int32_t action, uint8_t module, std::string_view body,
                                        double seq = 0.0);
// Server side: reads the body (the bytes after marker and length) of an
// outgoing game frame.
Decoded<RequestRecord> DecodeRequestBody(std::span<const uint8_t> body);

// Server to client: the complete incoming game frame carrying a message.
// `serverTimeMs` fills the header field the client does not interpret.
std::vector<uint8_t> EncodeMessageFrame(const WireMessage& message, double serverTimeMs = 0.0);
// Peer side: reads the L body bytes of an incoming game frame.
Decoded<WireMessage> DecodeMessageBody(std::span<const uint8_t> body);

// The downloadable game data file ("localData.kqx") for a JSON text.
std::vector<uint8_t> EncodeResource(std::string_view json);
// Peer side: checks a game data file and gives the content of local.o, a bare
// zlib stream of the JSON text.
Decoded<std::vector<uint8_t>> DecodeResource(std::span<const uint8_t> file);

// Size of the first complete outgoing game frame in `stream` (0 while more
// bytes are needed); nullopt when the stream does not start with a frame.
std::optional<size_t> CompleteRequestFrame(std::span<const uint8_t> stream);

}  // namespace wz3::codec
