#include "protocol/GameStream.h"

#include <cstring>

#include "protocol/GameFrame.h"

namespace wz3 {

void ReassembleGameStream(ByteArray& buf, const uint8_t* bytes, int32_t n,
                          const std::function<void(std::span<const uint8_t> body)>& frame) {
    if (n < 1) return;
    buf.setPosition(uint32_t(buf.length()));
    buf.writeBytes(bytes, uint32_t(n));
    buf.setPosition(0);
    if (buf.length() >= game_frame::kReassemblyLimit) {  // no frame can complete any more
        buf.clear();
        return;
    }

    while (buf.remaining() >= game_frame::kHeaderSize) {
        // Marker scan, one byte at a time: garbage before a marker is skipped.
        bool found = true;
        while (buf.readInt() != game_frame::kMarker) {
            buf.setPosition(buf.position() - 3);
            if (buf.remaining() < game_frame::kHeaderSize) {
                found = false;
                break;
            }
        }
        if (!found) break;
        if (buf.remaining() < 4) {
            buf.setPosition(buf.position() - 4);
            break;
        }
        const int32_t L = buf.readInt();
        // An impossible length drops the marker and the length only; the scan
        // goes on at the next byte, so a frame right behind them is not held
        // back until more bytes arrive.
        if (L < game_frame::kMinBodyLength || L >= game_frame::kReassemblyLimit) continue;
        if (buf.remaining() < uint32_t(L)) {
            buf.setPosition(buf.position() - game_frame::kHeaderSize);
            break;
        }
        frame({buf.data() + buf.position(), size_t(L)});
        buf.setPosition(buf.position() + uint32_t(L));
    }

    // Compact: keep the unconsumed bytes at the front for the next read.
    const uint32_t rest = buf.remaining();
    if (rest == 0) {
        buf.clear();
    } else if (buf.position() > 0) {
        std::memmove(buf.data(), buf.data() + buf.position(), rest);
        buf.setLength(int32_t(rest));
    }
    buf.setPosition(0);
}

}  // namespace wz3
