/*
 * Tests the codec in PayloadCodec.h: request and message frames that round-trip through their
 * encoders and decoders, resource files that decode to a zlib stream, and decoders that refuse
 * cut, corrupted, oversize-claiming or random input. Each frame begins with an 8-byte header, an
 * int -1 and the body length L, as the message test reads it. The body decoders take only what
 * follows, which BodyOf cuts off. Bodies() covers empty and small JSON, lengths 255 and 256, and a
 * 20000-row JSON that is large enough to be deflated.
 */
#include "codec/PayloadCodec.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "protocol/BridgeFrame.h"
#include "protocol/ByteArray.h"
#include "protocol/GameFrame.h"

using namespace wz3;
using namespace wz3::codec;

namespace {

// With 2 rows this gives
// {"pack.ItemConfig":[{"id":"10000","name":"物品0","price":0},{"id":"10001","name":"物品1","price":37}]};
// rows differ, so the text compresses well but not trivially.
std::string LargeJson(size_t rows) {
    std::string json = "{\"pack.ItemConfig\":[";
    for (size_t i = 0; i < rows; ++i) {
        if (i) json += ",";
        json += "{\"id\":\"" + std::to_string(10000 + i) + "\",\"name\":\"物品" +
                std::to_string(i) + "\",\"price\":" + std::to_string(i * 37 % 1000) + "}";
    }
    return json + "]}";
}

std::vector<std::string> Bodies() {
    return {"",
            "{}",
            R"({"id":"10202","name":"张辽"})",
            std::string(255, 'a'),
            std::string(256, 'b'),
            LargeJson(20000)};
}

// Precondition: the frame has at least its 8 header bytes, which every caller below keeps.
std::span<const uint8_t> BodyOf(const std::vector<uint8_t>& frame) {
    return std::span<const uint8_t>(frame).subspan(8);
}

}  // namespace

TEST(PayloadCodec, RequestFramesRoundTrip) {
    for (const std::string& body : Bodies()) {
        auto frame = EncodeRequestFrame(-4, 32, body);
        // A complete frame reports its own full size.
        ASSERT_EQ(CompleteRequestFrame(frame), frame.size());
        // The client stamps the sequence number without knowing the payload.
        ASSERT_TRUE(StampSequence(frame, 17.0));
        auto decoded = DecodeRequestBody(BodyOf(frame));
        ASSERT_TRUE(decoded) << decoded.error;
        EXPECT_EQ(decoded.value->seq, 17.0);
        EXPECT_EQ(decoded.value->action, -4);
        EXPECT_EQ(decoded.value->module, 32);
        EXPECT_EQ(decoded.value->body, body);
    }
}

TEST(PayloadCodec, MessageFramesRoundTripThroughTheClientHeader) {
    for (const std::string& body : Bodies()) {
        WireMessage m{-3, 9.0, 5, 22, body};
        auto frame = EncodeMessageFrame(m, 1.7e12);
        // The fields the client reads itself sit where the receive path looks.
        ByteArray b(uint32_t(frame.size()));
        b.writeBytes(frame.data(), uint32_t(frame.size()));
        b.setPosition(0);
        // The marker comes first, then L, which counts every byte after the header.
        EXPECT_EQ(b.readInt(), -1);
        const int32_t L = b.readInt();
        EXPECT_EQ(size_t(L), frame.size() - 8);
        EXPECT_GE(L, game_frame::kMinBodyLength);
        // The action int sits at kActionAt within the body, and the module byte follows it.
        b.setPosition(8 + game_frame::kActionAt);
        EXPECT_EQ(b.readInt(), 5);
        EXPECT_EQ(b.readByte(), 22);

        auto decoded = DecodeMessageBody(BodyOf(frame));
        ASSERT_TRUE(decoded) << decoded.error;
        EXPECT_EQ(decoded.value->code, -3);
        EXPECT_EQ(decoded.value->seq, 9.0);
        EXPECT_EQ(decoded.value->action, 5);
        EXPECT_EQ(decoded.value->module, 22);
        EXPECT_EQ(decoded.value->body, body);
    }
}

TEST(PayloadCodec, LargeBodiesAreDeflatedSmallOnesAreNot) {
    auto small = EncodeRequestFrame(1, 22, "{}");
    // Byte 12 of the frame holds the flags that record whether the body was deflated.
    EXPECT_EQ(small[12] & kFlagDeflated, 0);
    const std::string big = LargeJson(20000);
    auto large = EncodeRequestFrame(1, 22, big);
    EXPECT_NE(large[12] & kFlagDeflated, 0);
    EXPECT_LT(large.size(), big.size() / 3);
}

TEST(PayloadCodec, ResourceDecodesToTheZlibStreamOfLocalData) {
    const std::string json = LargeJson(30000);
    auto file = EncodeResource(json);
    auto decoded = DecodeResource(file);
    ASSERT_TRUE(decoded) << decoded.error;
    // local.o is read as a bare zlib stream into a buffer sized like the file.
    ByteArray local(uint32_t(decoded.value->size()));
    local.writeBytes(decoded.value->data(), uint32_t(decoded.value->size()));
    // The decoded resource must inflate back to the exact original JSON.
    ASSERT_TRUE(local.uncompress(false));
    EXPECT_EQ(local.textOfFirst(local.length()), json);
}

TEST(PayloadCodec, DeclaredSizesOutOfProportionAreRefusedBeforeInflating) {
    // Fourteen bytes of game data file that claim 250 MB of text.
    const std::vector<uint8_t> tiny = {0x4B, 0x51, 0x58, 0x31, 0x0E, 0xE6, 0xB2, 0x80,
                                       0x00, 0x00, 0x00, 0x00, 0x78, 0x9C};
    const auto resource = DecodeResource(tiny);
    EXPECT_FALSE(resource);
    EXPECT_NE(resource.error.find("out of proportion"), std::string::npos) << resource.error;

    // A deflated message payload whose byte count is 60 MB over a few bytes.
    auto message = EncodeMessageFrame({0, 1.0, 1, 22, std::string(300, 'x')});
    ASSERT_EQ(message[12] & kFlagDeflated, kFlagDeflated);
    std::vector<uint8_t> body(message.begin() + 8, message.end());
    // 60 << 20 is 62914560, written big-endian into body bytes 30 to 33 over a payload of only a
    // few hundred deflated bytes.
    const uint32_t claimed = 60u << 20;
    for (int i = 0; i < 4; ++i) body[30 + i] = uint8_t(claimed >> (24 - 8 * i));
    const auto decoded = DecodeMessageBody(body);
    EXPECT_FALSE(decoded);
    EXPECT_NE(decoded.error.find("out of proportion"), std::string::npos) << decoded.error;

    // The densest stream zlib makes still decodes: ten megabytes of one byte.
    const std::string dense(10 << 20, '0');
    const auto file = EncodeResource(dense);
    // 10 << 20 is 10485760 bytes, so the file is under 11651 bytes, yet it must pass the
    // proportion check.
    EXPECT_LT(file.size(), dense.size() / 900);
    EXPECT_TRUE(DecodeResource(file));
}

TEST(PayloadCodec, MalformedInputIsRefusedNeverTrusted) {
    const std::string body = R"({"id":"10202"})" + std::string(400, ' ');
    auto request = EncodeRequestFrame(1, 22, body);
    auto message = EncodeMessageFrame({0, 1.0, 1, 22, body});
    auto resource = EncodeResource(body);

    // Both helpers take the bytes by value, so each case alters a fresh copy and the encoded
    // originals stay intact.
    auto corrupt = [](std::vector<uint8_t> bytes, size_t at, uint8_t v) {
        bytes[at] = v;
        return bytes;
    };
    auto cut = [](std::vector<uint8_t> bytes, size_t size) {
        bytes.resize(size);
        return bytes;
    };
    // Request and message bodies start after marker and L.
    EXPECT_FALSE(DecodeRequestBody({}));
    EXPECT_FALSE(DecodeRequestBody(BodyOf(cut(request, 20))));
    EXPECT_FALSE(DecodeRequestBody(BodyOf(corrupt(request, 8, 0))));            // magic
    EXPECT_FALSE(DecodeRequestBody(BodyOf(cut(request, request.size() - 1))));  // short stream
    // Body offset 25, the high byte of the count.
    EXPECT_FALSE(DecodeRequestBody(BodyOf(corrupt(request, 33, 0x7F))));        // count 2 GiB
    EXPECT_FALSE(DecodeRequestBody(BodyOf(corrupt(request, 40, 0x00))));        // zlib data
    EXPECT_FALSE(DecodeMessageBody(BodyOf(cut(message, 37))));
    EXPECT_FALSE(DecodeMessageBody(BodyOf(corrupt(message, 8, 'X'))));
    EXPECT_FALSE(DecodeMessageBody(BodyOf(corrupt(message, 41, 0x01))));  // count one too many
    EXPECT_FALSE(DecodeResource(cut(resource, 11)));
    EXPECT_FALSE(DecodeResource(corrupt(resource, 0, 'Q')));
    // Flipping the lowest bit of byte 10 leaves the length intact, so only the check on the
    // contents can catch it.
    EXPECT_FALSE(DecodeResource(corrupt(resource, 10, resource[10] ^ 1)));  // checksum
    EXPECT_FALSE(DecodeResource(cut(resource, resource.size() - 2)));
    // A wrong start byte gives no value at all, while a frame cut to 7 or 40 bytes gives 0 because
    // it is still incomplete.
    EXPECT_FALSE(CompleteRequestFrame(corrupt(request, 0, 0)).has_value());
    EXPECT_EQ(CompleteRequestFrame(cut(request, 7)), 0u);
    EXPECT_EQ(CompleteRequestFrame(cut(request, 40)), 0u);

    // Random bytes never crash a decoder.
    std::mt19937 rng(7);
    for (int i = 0; i < 2000; ++i) {
        std::vector<uint8_t> noise(size_t(rng() % 300));
        for (auto& b : noise) b = uint8_t(rng());
        // On odd rounds with more than 12 bytes, the request's first 12 body bytes are copied in,
        // so the decoders get past their opening checks and reach deeper paths; the results are
        // dropped, since only not crashing is tested.
        if (i % 2 && noise.size() > 12)
            std::copy(request.begin() + 8, request.begin() + 20, noise.begin());
        (void)DecodeRequestBody(noise);
        (void)DecodeMessageBody(noise);
        (void)DecodeResource(noise);
        (void)CompleteRequestFrame(noise);
    }
}
