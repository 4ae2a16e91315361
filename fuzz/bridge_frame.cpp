// Replies from the codec peer as the bridge receives them: the bytes arrive
// in reads the input cuts, each read is parsed as the bridge does it, and
// whatever a parse delivers must lie within what was received.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <vector>

#include "protocol/BridgeFrame.h"

using namespace wz3;

namespace {

void Require(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    // The bridge's receive buffer is far larger; what it holds is all that counts.
    ByteArray held(uint32_t(size) + 16);
    while (input.remaining_bytes() > 0) {
        const size_t cut = input.ConsumeIntegralInRange<size_t>(1, 1500);
        const std::vector<uint8_t> read = input.ConsumeBytes<uint8_t>(cut);
        held.setPosition(uint32_t(held.length()));
        held.writeBytes(read.data(), uint32_t(read.size()));
        const int32_t had = held.length();
        BridgeParse r = ParseBridgeFrame(held);
        if (r.outcome == BridgeParse::Outcome::NeedMore) {
            Require(held.length() == had);
            continue;
        }
        // Anything but "need more" answers the frame in flight and empties the buffer.
        Require(held.length() == 0);
        Require(r.bytes.size() <= size_t(had));
        Require(r.message.body.size() <= size_t(had));
    }
    return 0;
}
