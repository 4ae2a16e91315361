/*
 * Each test builds a bridge frame with a Build*Frame helper, passes its bytes to AnswerBridgeFrame
 * and reads the reply with ParseBridgeFrame, as the client does, checking the outcome, owner id
 * and payload. Request frames come back as the encoded game frame, game data as the decoded
 * message, and resources as the decoded stream. Undecodable or oversized input still gets a reply,
 * but one whose field at byte 13 is -100 and which the parser ignores. BridgeFrameSplitter is
 * checked separately for cutting a byte stream into whole frames.
 */
#include "codec/CodecPeer.h"

#include <gtest/gtest.h>

#include <random>

#include "codec/PayloadCodec.h"
#include "protocol/BridgeFrame.h"

using namespace wz3;
using namespace wz3::codec;

namespace {

// Copies length() bytes from data(), the form AnswerBridgeFrame takes, so every test can feed
// builder output straight in.
std::vector<uint8_t> Bytes(const ByteArray& b) {
    return std::vector<uint8_t>(b.data(), b.data() + b.length());
}

// Reads a reply the way the client does.
BridgeParse ParseReply(const std::vector<uint8_t>& reply) {
    // The buffer is sized to the reply and filled with exactly its bytes before ParseBridgeFrame
    // reads it.
    ByteArray held(uint32_t(reply.size()));
    held.writeBytes(reply.data(), uint32_t(reply.size()));
    return ParseBridgeFrame(held);
}

// Reads bytes 13 to 16 as a big-endian signed value; for example FF FF FF 9C gives 0xFFFFFF9C,
// which is -100, the value every refusal test expects.
int32_t FieldAt13(const std::vector<uint8_t>& reply) {
    return int32_t(uint32_t(reply[13]) << 24 | uint32_t(reply[14]) << 16 |
                   uint32_t(reply[15]) << 8 | reply[16]);
}

TEST(CodecPeer, RequestBecomesTheGameFrameToSend) {
    const std::string body = R"({"id":3,"name":"张飞"})";
    // An owner id with all four bytes set shows the full 32 bits make it into the reply.
    auto reply = AnswerBridgeFrame(Bytes(*BuildRequestFrame(0xA1B2C3D4, 5, 22, body)));
    BridgeParse r = ParseReply(reply);
    ASSERT_EQ(r.outcome, BridgeParse::Outcome::GameFrame);
    EXPECT_EQ(r.ownerId, 0xA1B2C3D4u);
    EXPECT_EQ(r.bytes, EncodeRequestFrame(5, 22, body));
    // The first 8 bytes are the marker and length header, so the rest is the body that
    // DecodeRequestBody takes.
    auto decoded = DecodeRequestBody({r.bytes.data() + 8, r.bytes.size() - 8});
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded.value->body, body);
}

TEST(CodecPeer, GameDataBecomesTheMessage) {
    // Negative code and action show the signed fields survive the trip.
    WireMessage m{-7, 12.0, -1, 0, "1767225600000"};
    const auto game = EncodeMessageFrame(m, 5.0);
    // Only the game frame's body, past its 8 header bytes, goes into the game data frame.
    auto frame = BuildGameDataFrame(77, game.data() + 8, int32_t(game.size() - 8));
    BridgeParse r = ParseReply(AnswerBridgeFrame(Bytes(*frame)));
    ASSERT_EQ(r.outcome, BridgeParse::Outcome::Message);
    EXPECT_EQ(r.ownerId, 77u);
    EXPECT_EQ(r.message.code, -7);
    EXPECT_EQ(r.message.seq, 12.0);
    EXPECT_EQ(r.message.action, -1);
    EXPECT_EQ(r.message.module, 0);
    EXPECT_EQ(r.message.body, m.body);
}

TEST(CodecPeer, ResourceAndGreetingAreAnswered) {
    const std::string json = R"({"item":{"1":{"name":"x"}}})";
    const auto file = EncodeResource(json);
    BridgeParse r = ParseReply(AnswerBridgeFrame(Bytes(*BuildResourceFrame(9, file))));
    ASSERT_EQ(r.outcome, BridgeParse::Outcome::Resource);
    auto local = DecodeResource(file);
    ASSERT_TRUE(local);
    // The reply may carry padding after the stream only when it is tiny.
    ASSERT_GE(r.bytes.size(), local.value->size());
    // The reply starts with the locally decoded stream, byte for byte.
    EXPECT_TRUE(std::equal(local.value->begin(), local.value->end(), r.bytes.begin()));

    auto greeting = AnswerBridgeFrame(Bytes(*BuildGreetingFrame(3, "20260101000000", 1)));
    EXPECT_EQ(ParseReply(greeting).outcome, BridgeParse::Outcome::GreetingReply);
    EXPECT_GE(greeting.size(), 28u);  // frame length 20 at least
}

TEST(CodecPeer, AnythingUndecodableIsAnsweredWithNothingDelivered) {
    const auto good = EncodeMessageFrame(WireMessage{0, 1, 2, 0, "{}"});
    std::vector<uint8_t> broken(good.begin() + 8, good.end());
    // Flipping the first body byte is enough for the decoder to refuse it.
    broken[0] ^= 0xFF;  // not a message frame
    std::vector<uint8_t> lying = Bytes(*BuildRequestFrame(5, 1, 22, "{}"));
    lying[29] = 0x7F;  // body count far beyond the frame
    struct Case {
        const char* name;
        std::vector<uint8_t> frame;
        uint8_t kind;
    };
    // Each case pairs a frame with the kind byte the reply must echo at offset 8, including the
    // unknown kind 9.
    const std::vector<Case> cases = {
        {"undecodable game data",
         Bytes(*BuildGameDataFrame(5, broken.data(), int32_t(broken.size()))), 0},
        {"request body count beyond the frame", lying, 1},
        {"resource that is no game data file",
         Bytes(*BuildResourceFrame(5, std::vector<uint8_t>(40, 1))), 2},
        {"unknown kind", {0xFF, 0xFF, 0xFF, 0xFE, 0, 0, 0, 5, 9, 0, 0, 0, 5}, 9},
        {"kind 0 without its fields", {0xFF, 0xFF, 0xFF, 0xFE, 0, 0, 0, 5, 0, 0, 0, 0, 5}, 0},
    };
    // Whatever went wrong, a reply is still built: it echoes the kind, carries -100 at byte 13,
    // and parses as Ignored.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto reply = AnswerBridgeFrame(c.frame);
        EXPECT_EQ(reply[8], c.kind);
        EXPECT_EQ(FieldAt13(reply), -100);
        EXPECT_EQ(ParseReply(reply).outcome, BridgeParse::Outcome::Ignored);
    }
}

TEST(CodecPeer, MessageTooLargeForTheClientBufferIsNotDelivered) {
    // Highly compressible: the game frame is small, the message is not.
    const std::string huge = "\"" + std::string(kMaxReplyBytes, 'a') + "\"";
    // The body is kMaxReplyBytes plus two quote characters, so the decoded message alone is over
    // the limit.
    const auto game = EncodeMessageFrame(WireMessage{0, 1, 2, 10, huge});
    auto frame = BuildGameDataFrame(5, game.data() + 8, int32_t(game.size() - 8));
    auto reply = AnswerBridgeFrame(Bytes(*frame));
    EXPECT_EQ(FieldAt13(reply), -100);
}

TEST(CodecPeer, SplitterFindsFramesInAnyCutAndSkipsGarbage) {
    auto a = Bytes(*BuildRequestFrame(1, 1, 22, "{}"));
    auto b = Bytes(*BuildGreetingFrame(2, "x", 3));
    // These nine leading bytes form no usable frame, and skipped() must count exactly them.
    std::vector<uint8_t> stream = {0xFF, 0xFF, 0xFF, 0xFE, 0x7F,
                                   0,    0,    0,    0x13};  // impossible length
    stream.insert(stream.end(), a.begin(), a.end());
    stream.insert(stream.end(), b.begin(), b.end());

    // A fixed seed keeps the random cuts the same on every run.
    std::mt19937 random(7);
    for (int round = 0; round < 50; ++round) {
        BridgeFrameSplitter splitter;
        std::vector<std::vector<uint8_t>> frames;
        size_t at = 0;
        while (at < stream.size()) {
            // Chunks of 1 to 12 bytes, clipped at the stream end, so frames and the garbage are
            // split at many different points.
            size_t n = std::min(stream.size() - at, size_t(1 + random() % 12));
            splitter.Append({stream.data() + at, n});
            at += n;
            while (auto f = splitter.Next()) frames.push_back(*f);
        }
        ASSERT_EQ(frames.size(), 2u);
        EXPECT_EQ(frames[0], a);
        EXPECT_EQ(frames[1], b);
        // Only the leading garbage is skipped, never bytes of a or b.
        EXPECT_EQ(splitter.skipped(), 9u);
    }
}

TEST(CodecPeer, RandomFramesNeverBreakIt) {
    std::mt19937 random(11);
    for (int round = 0; round < 2000; ++round) {
        // Random lengths of 13 to 92 bytes with random declared length and fields; only the marker
        // and a kind from 0 to 3 are fixed, and no reply may parse as Discarded.
        std::vector<uint8_t> frame(13 + random() % 80);
        for (auto& byte : frame) byte = uint8_t(random());
        frame[0] = frame[1] = frame[2] = 0xFF, frame[3] = 0xFE;
        frame[8] = uint8_t(random() % 4);
        auto reply = AnswerBridgeFrame(frame);
        EXPECT_NE(ParseReply(reply).outcome, BridgeParse::Outcome::Discarded);
    }
}

}  // namespace
