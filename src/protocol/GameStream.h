#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "protocol/ByteArray.h"

namespace wz3 {

namespace game_frame {
// Once this many bytes are held without a whole frame among them, none can
// complete any more: a larger L is impossible.
constexpr int32_t kReassemblyLimit = 22480000;
}  // namespace game_frame

// The game connection's receive path without the socket: appends `n`
// received bytes to `buffer`, whose content is what earlier calls left
// unconsumed, and calls `frame` with the L body bytes of every whole game
// frame in it, in order. What is left waits at the front of `buffer` for the
// next call; when `buffer` would hold kReassemblyLimit bytes it is emptied.
//
// Bytes before a marker are skipped one at a time; a marker whose L is
// impossible is dropped with its L and the scan goes on right behind them.
void ReassembleGameStream(ByteArray& buffer, const uint8_t* bytes, int32_t n,
                          const std::function<void(std::span<const uint8_t> body)>& frame);

}  // namespace wz3
