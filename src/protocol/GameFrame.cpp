#include "protocol/GameFrame.h"

#include <bit>

namespace wz3 {

const char* const kShort64Body =
    "{\"countVO\":{\"freeFlop\":10,\"goldFlop\":50,\"resetCount\":1,\"searchCount\":5},"
    "\"current\":\"1\",\"progresses\":null}";

namespace {

uint64_t LoadBigEndian(std::span<const uint8_t> bytes, uint32_t at, uint32_t width) {
    uint64_t v = 0;
    // Bytes past the end of the span read as zero: a 10-byte body read at 9 for width 8 keeps one
    // real byte, then seven zeros.
    for (uint32_t i = 0; i < width; ++i) v = v << 8 | (at + i < bytes.size() ? bytes[at + i] : 0);
    return v;
}

}  // namespace

bool StampSequence(std::span<uint8_t> gameFrame, double seq) {
    constexpr uint32_t at = game_frame::kOutgoingSeqAt;
    if (gameFrame.size() < at + 8) return false;
    uint64_t bits = std::bit_cast<uint64_t>(seq);
    // Most significant byte first: i = 0 writes bits >> 56.
    for (int i = 0; i < 8; ++i) gameFrame[at + i] = uint8_t(bits >> (56 - 8 * i));
    return true;
}

WireMessage MakeShort64Message(std::span<const uint8_t> body) {
    WireMessage m;
    // The four code bytes are read unsigned, then taken as a signed 32-bit value.
    m.code = int32_t(uint32_t(LoadBigEndian(body, game_frame::kCodeAt, 4)));
    m.seq = std::bit_cast<double>(LoadBigEndian(body, game_frame::kSeqAt, 8));
    m.action = 1;
    m.module = 64;
    m.body = kShort64Body;
    return m;
}

}  // namespace wz3
