// How fast the pieces every request and message pass through are: building a
// bridge frame, parsing a peer reply, and the payload codec both ways.
#include <benchmark/benchmark.h>

#include <string>

#include "codec/PayloadCodec.h"
#include "protocol/BridgeFrame.h"

namespace {

// Builds a JSON object whose "list" array grows one element at a time until the text reaches at
// least `size` bytes, so it overshoots by less than one element.
std::string Body(size_t size) {
    std::string body = "{\"list\":[";
    while (body.size() < size) body += "{\"id\":\"" + std::to_string(body.size()) + "\"},";
    // Each element ends with a comma, so the last comma becomes the closing bracket of the array.
    body.back() = ']';
    return body + "}";
}

void BuildRequestFrameBench(benchmark::State& state) {
    const std::string body = Body(size_t(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(wz3::BuildRequestFrame(1, 5, 22, body));
}
BENCHMARK(BuildRequestFrameBench)->Arg(64)->Arg(4096);

void ParseMessageReplyBench(benchmark::State& state) {
    const std::string body = Body(size_t(state.range(0)));
    wz3::ByteArray reply;
    reply.writeInt(-2);
    reply.writeInt(0);
    reply.writeByte(0);
    reply.writeInt(1);
    reply.writeInt(0);
    reply.writeDouble(1.0);
    reply.writeInt(1);
    reply.writeByte(22);
    reply.writeString(body);
    // The second int, written as 0, is now overwritten with the reply's length minus its first
    // eight bytes.
    reply.setPosition(4);
    reply.writeInt(reply.length() - 8);
    wz3::ByteArray held(6800000);
    for (auto _ : state) {
        // The reply is rewritten from the start of the same buffer each iteration, so every parse
        // sees identical bytes.
        held.setPosition(0);
        held.writeBytes(reply.data(), uint32_t(reply.length()));
        benchmark::DoNotOptimize(wz3::ParseBridgeFrame(held));
    }
}
BENCHMARK(ParseMessageReplyBench)->Arg(64)->Arg(65536);

void CodecMessageRoundTripBench(benchmark::State& state) {
    wz3::WireMessage m{0, 1.0, 1, 22, Body(size_t(state.range(0)))};
    for (auto _ : state) {
        auto frame = wz3::codec::EncodeMessageFrame(m);
        // The decoder is given the encoded frame without its first eight bytes.
        benchmark::DoNotOptimize(wz3::codec::DecodeMessageBody(std::span(frame).subspan(8)));
    }
}
BENCHMARK(CodecMessageRoundTripBench)->Arg(64)->Arg(65536);

}  // namespace
