// The codec peer's side: the game frames it decodes (a message body, a
// request body as the simulated server reads it, the downloaded game data
// file) and the client's bridge frames, cut out of the byte stream and
// answered. What decodes encodes back to the same record.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <vector>

#include "codec/CodecPeer.h"
#include "codec/PayloadCodec.h"

using namespace wz3;
using namespace wz3::codec;

namespace {

void Require(bool holds) {
    if (!holds) std::abort();
}

std::span<const uint8_t> BodyOf(const std::vector<uint8_t>& frame) {
    return std::span<const uint8_t>(frame).subspan(8);
}

void Message(std::span<const uint8_t> body) {
    auto m = DecodeMessageBody(body);
    if (!m) return;
    auto again = DecodeMessageBody(BodyOf(EncodeMessageFrame(*m.value)));
    Require(again && again.value->body == m.value->body && again.value->action == m.value->action &&
            again.value->module == m.value->module && again.value->code == m.value->code);
}

void Request(std::span<const uint8_t> body) {
    auto r = DecodeRequestBody(body);
    if (!r) return;
    auto again =
        DecodeRequestBody(BodyOf(EncodeRequestFrame(r.value->action, r.value->module, r.value->body)));
    Require(again && again.value->body == r.value->body && again.value->action == r.value->action &&
            again.value->module == r.value->module);
}

void Bridge(FuzzedDataProvider& input) {
    BridgeFrameSplitter splitter;
    while (input.remaining_bytes() > 0) {
        const size_t cut = input.ConsumeIntegralInRange<size_t>(1, 4096);
        splitter.Append(input.ConsumeBytes<uint8_t>(cut));
        while (auto frame = splitter.Next()) {
            const std::vector<uint8_t> reply = AnswerBridgeFrame(*frame);
            Require(reply.size() >= 28 && reply.size() <= kMaxReplyBytes);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    switch (input.ConsumeIntegralInRange(0, 4)) {
        case 0:
            Message(input.ConsumeRemainingBytes<uint8_t>());
            break;
        case 1:
            Request(input.ConsumeRemainingBytes<uint8_t>());
            break;
        case 2: {
            const auto file = input.ConsumeRemainingBytes<uint8_t>();
            DecodeResource(file);
            break;
        }
        case 3: {
            const auto stream = input.ConsumeRemainingBytes<uint8_t>();
            const auto size = CompleteRequestFrame(stream);
            Require(!size || *size <= stream.size());
            break;
        }
        case 4:
            Bridge(input);
            break;
    }
    return 0;
}
