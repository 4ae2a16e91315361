// The game connection's receive path: the bytes a game server sends, cut
// into reads where the input says. Every frame forwarded is a whole frame of
// a possible length, and how the bytes were cut into reads changes nothing.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <vector>

#include "protocol/GameFrame.h"
#include "protocol/GameStream.h"

using namespace wz3;

namespace {

using Frames = std::vector<std::vector<uint8_t>>;

void Require(bool holds) {
    if (!holds) std::abort();
}

// The receive buffer is large; allocating it once keeps the runs fast.
ByteArray& ReceiveBuffer() {
    static ByteArray buffer(22481494);
    return buffer;
}

void Feed(const std::vector<uint8_t>& bytes, Frames& frames) {
    ReassembleGameStream(ReceiveBuffer(), bytes.data(), int32_t(bytes.size()),
                         [&](std::span<const uint8_t> body) {
                             Require(body.size() >= size_t(game_frame::kMinBodyLength));
                             Require(body.size() < size_t(game_frame::kReassemblyLimit));
                             frames.emplace_back(body.begin(), body.end());
                         });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const size_t readSize = input.ConsumeIntegralInRange<size_t>(1, 1500);
    const std::vector<uint8_t> stream = input.ConsumeRemainingBytes<uint8_t>();

    Frames whole, pieces;
    ReceiveBuffer().clear();
    Feed(stream, whole);
    ReceiveBuffer().clear();
    for (size_t at = 0; at < stream.size(); at += readSize) {
        const size_t n = std::min(readSize, stream.size() - at);
        Feed(std::vector<uint8_t>(stream.begin() + std::ptrdiff_t(at),
                                  stream.begin() + std::ptrdiff_t(at + n)),
             pieces);
    }
    Require(whole == pieces);
    return 0;
}
