/*
 * Tests the frames exchanged with the codec peer. Each frame starts with the -2 marker, the length
 * of the bytes after the first eight, a kind byte and a 32-bit owner id, followed by the kind's
 * own fields. ParseBridgeFrame reads one frame from the held buffer and sorts it into an outcome.
 * The helpers build peer replies by hand so that parse cases can be corrupted byte by byte. The
 * last tests cover stamping a sequence into a game frame and turning the short frame into a
 * message.
 */
#include "protocol/BridgeFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "protocol/GameFrame.h"

using namespace wz3;
using Outcome = BridgeParse::Outcome;

namespace {

// Copies only the written length, not the whole allocation.
std::vector<uint8_t> Bytes(const ByteArray& b) {
    return std::vector<uint8_t>(b.data(), b.data() + b.length());
}

// Moves to the end before writing, so repeated calls append, as bytes arriving on a stream would.
void Hold(ByteArray& held, const std::vector<uint8_t>& bytes) {
    held.setPosition(uint32_t(held.length()));
    held.writeBytes(bytes.data(), uint32_t(bytes.size()));
}

// A reply frame as the codec peer writes it.
std::vector<uint8_t> PeerFrame(uint8_t kind, uint32_t owner, const std::vector<uint8_t>& rest) {
    ByteArray f;
    f.writeInt(-2);
    f.writeInt(0);
    f.writeByte(kind);
    f.writeInt(int32_t(owner));
    f.writeBytes(rest.data(), uint32_t(rest.size()));
    // The length is only known at the end, so the placeholder at offset 4 is overwritten with the
    // total minus the 8 header bytes. A 15-byte rest gives 8 + 1 + 4 + 15 = 28 bytes and a length
    // of 20.
    f.setPosition(4);
    f.writeInt(f.length() - 8);
    return Bytes(f);
}

std::vector<uint8_t> MessageFields(int32_t code, double seq, int32_t action, uint8_t module,
                                   const std::string& body) {
    ByteArray f;
    f.writeInt(code);
    f.writeDouble(seq);
    f.writeInt(action);
    f.writeByte(module);
    f.writeString(body);
    return Bytes(f);
}

// Peer replies are at least 20 bytes after the length field.
std::vector<uint8_t> Padded(std::vector<uint8_t> rest) {
    // A 15-byte rest plus the kind byte and the 4-byte owner makes the 20 bytes a reply needs.
    // Longer rests are left as they are.
    rest.resize(std::max<size_t>(rest.size(), 15), 0);
    return rest;
}

}  // namespace

TEST(BridgeFrame, RequestFrameForTwentyTwoOneIsByteExact) {
    auto frame = BuildRequestFrame(0x01020304, 1, 22, "{}");
    const std::vector<uint8_t> expected = {0xFF, 0xFF, 0xFF, 0xFE, 0, 0, 0, 0x18, 0x01, 1,   2,
                                           3,    4,    0,    0,    0, 0, 0, 0,    0,    0,   0,
                                           0,    0,    1,    0x16, 0, 0, 0, 2,    0x7B, 0x7D};
    EXPECT_EQ(Bytes(*frame), expected);
    // The request frame allocates 1024 bytes even though its content is only 32.
    EXPECT_EQ(frame->allocated(), 1024);
}

TEST(BridgeFrame, NegativeActionIsWrittenAsTwosComplement) {
    auto frame = BuildRequestFrame(7, -1, 10, "");
    // Bytes 21 to 24 hold the second argument in two's complement, so -1 is four 0xFF bytes, and
    // byte 25 holds the third argument.
    EXPECT_EQ(std::vector<uint8_t>(frame->data() + 21, frame->data() + 26),
              (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 10}));
}

TEST(BridgeFrame, GameDataFrameCarriesTheBodyUnchanged) {
    for (int32_t L : {30, 59, 1500, 70000}) {
        std::vector<uint8_t> body(static_cast<size_t>(L));
        for (int32_t i = 0; i < L; ++i) body[size_t(i)] = uint8_t(i * 31);
        auto frame = BuildGameDataFrame(0xCAFEBABE, body.data(), L);
        // The allocation is the body length plus 64.
        EXPECT_EQ(frame->allocated(), L + 64);
        frame->setPosition(0);
        EXPECT_EQ(frame->readInt(), -2);
        // After the 8-byte header come the kind byte, the owner, the -1 field and the body length
        // field, 1 + 4 + 4 + 4 = 13 bytes, then the body. The body therefore starts at offset 21.
        EXPECT_EQ(frame->readInt(), L + 13);
        EXPECT_EQ(frame->readByte(), 0);
        EXPECT_EQ(uint32_t(frame->readInt()), 0xCAFEBABEu);
        EXPECT_EQ(frame->readInt(), -1);
        EXPECT_EQ(frame->readInt(), L);
        EXPECT_EQ(std::vector<uint8_t>(frame->data() + 21, frame->data() + frame->length()), body);
    }
}

TEST(BridgeFrame, GreetingFrame) {
    auto frame = BuildGreetingFrame(9, GreetingText(0), 1700000000);
    EXPECT_EQ(frame->allocated(), 50);
    frame->setPosition(0);
    EXPECT_EQ(frame->readInt(), -2);
    EXPECT_EQ(frame->readInt(), frame->length() - 8);
    EXPECT_EQ(frame->readByte(), 3);
    EXPECT_EQ(frame->readInt(), 9);
    // The greeting text reads back as a 14-byte string, followed by the timestamp given to the
    // builder.
    EXPECT_EQ(frame->readString().size(), 14u);
    EXPECT_EQ(frame->readInt(), 1700000000);
}

TEST(BridgeFrame, ParseOutcomes) {
    const std::string body = R"({"code":0,"name":"张辽"})";
    struct Case {
        const char* name;
        std::vector<uint8_t> held;
        Outcome outcome;
    };
    auto message = PeerFrame(0, 77, MessageFields(3, 42.0, 1, 22, body));
    auto shortLength = PeerFrame(0, 77, MessageFields(3, 42.0, 1, 22, body));
    shortLength[7] = 19;  // frameLength 19 is below the smallest frame
    auto badMarker = message;
    // Changing the marker's last byte means it no longer reads as -2.
    badMarker[3] = 0xFD;
    auto huge = message;
    // Setting the top byte of the length field makes the length far too large, and the frame is
    // discarded.
    huge[4] = 0x7F;
    std::vector<uint8_t> half(message.begin(), message.begin() + 20);
    // The first 15 bytes and the first 20 bytes of a message both ask for more. A greeting reply
    // with only 8 bytes after kind and owner is 13 bytes long and is discarded; padded to 20 it is
    // accepted.
    const std::vector<Case> cases = {
        {"fewer than 16 bytes", std::vector<uint8_t>(message.begin(), message.begin() + 15),
         Outcome::NeedMore},
        {"frame not complete", half, Outcome::NeedMore},
        {"bad marker", badMarker, Outcome::Discarded},
        {"frameLength 19", shortLength, Outcome::Discarded},
        {"frameLength too large", huge, Outcome::Discarded},
        {"nothing delivered", PeerFrame(1, 77, Padded({0xFF, 0xFF, 0xFF, 0x9C})), Outcome::Ignored},
        {"unknown kind", PeerFrame(9, 77, Padded({1})), Outcome::Ignored},
        {"message", message, Outcome::Message},
        {"two-integer greeting reply is too short", PeerFrame(3, 1, {0, 0, 0, 1, 0, 0, 0, 2}),
         Outcome::Discarded},
        {"greeting reply", PeerFrame(3, 1, Padded({0, 0, 0, 1, 0, 0, 0, 2})),
         Outcome::GreetingReply},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ByteArray held(6800000);
        Hold(held, c.held);
        BridgeParse r = ParseBridgeFrame(held);
        EXPECT_EQ(r.outcome, c.outcome);
        // NeedMore leaves the held bytes for the next read and answers nothing. Every other
        // outcome, including Discarded and Ignored, empties the buffer and answers the frame in
        // flight.
        if (c.outcome == Outcome::NeedMore) {
            EXPECT_EQ(held.length(), int32_t(c.held.size()));  // nothing consumed
            EXPECT_FALSE(r.answersFrameInFlight());
        } else {
            EXPECT_EQ(held.length(), 0);  // everything held is dropped
            EXPECT_TRUE(r.answersFrameInFlight());
        }
    }
}

TEST(BridgeFrame, ParseMessageFields) {
    const std::string body = R"({"code":0,"name":"张辽"})";
    ByteArray held(6800000);
    Hold(held, PeerFrame(0, 0xA1B2C3D4, MessageFields(-7, 1234.0, -1, 32, body)));
    Hold(held, {0xDE, 0xAD});  // trailing bytes go with the frame
    BridgeParse r = ParseBridgeFrame(held);
    ASSERT_EQ(r.outcome, Outcome::Message);
    EXPECT_EQ(r.ownerId, 0xA1B2C3D4u);
    EXPECT_EQ(r.message.code, -7);
    EXPECT_EQ(r.message.seq, 1234.0);
    EXPECT_EQ(r.message.action, -1);
    EXPECT_EQ(r.message.module, 32);
    EXPECT_EQ(r.message.body, body);
    // Both the frame and the two bytes after it are gone.
    EXPECT_EQ(held.length(), 0);
}

TEST(BridgeFrame, ParseGameFrameAndResource) {
    std::vector<uint8_t> game = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 30};
    game.resize(38, 0x55);
    ByteArray held(6800000);
    // A kind 1 reply hands back its rest unchanged as the game frame.
    Hold(held, PeerFrame(1, 5, game));
    BridgeParse r = ParseBridgeFrame(held);
    ASSERT_EQ(r.outcome, Outcome::GameFrame);
    EXPECT_EQ(r.ownerId, 5u);
    EXPECT_EQ(r.bytes, game);

    std::vector<uint8_t> resource = {0, 0, 0, 0, 0x78, 0x9C, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // The buffer emptied by the first parse is reused. A kind 2 reply drops the first four bytes
    // of its rest.
    Hold(held, PeerFrame(2, 6, resource));
    r = ParseBridgeFrame(held);
    ASSERT_EQ(r.outcome, Outcome::Resource);
    EXPECT_EQ(r.bytes, std::vector<uint8_t>(resource.begin() + 4, resource.end()));
}

TEST(BridgeFrame, RequestFrameParsesAsTheSameFieldsThePeerReads) {
    // Our own builder and parser agree on the header of every kind.
    for (uint8_t kind : {0, 1, 2, 3}) {
        ByteArray held(6800000);
        // Each builder is paired with the kind it must produce: the request builder with 1 and the
        // game data builder with 0.
        auto frame = kind == 1   ? BuildRequestFrame(11, 5, 22, std::string(40, 'a'))
                     : kind == 0 ? BuildGameDataFrame(11, std::vector<uint8_t>(40, 1).data(), 40)
                     : kind == 2 ? BuildResourceFrame(11, std::vector<uint8_t>(40, 2))
                                 : BuildGreetingFrame(11, GreetingText(0), 5);
        Hold(held, Bytes(*frame));
        BridgeParse r = ParseBridgeFrame(held);
        EXPECT_NE(r.outcome, Outcome::NeedMore) << int(kind);
        EXPECT_EQ(r.kind, kind);
        EXPECT_EQ(r.ownerId, 11u);
    }
}

TEST(GameFrame, StampSequenceWritesOffsetThirteen) {
    std::vector<uint8_t> frame(40, 0);
    // 3.0 is written at offset 13 as a big-endian IEEE double, 0x40 0x08 and six zero bytes, and
    // the bytes on either side stay 0.
    ASSERT_TRUE(StampSequence(frame, 3.0));
    EXPECT_EQ(std::vector<uint8_t>(frame.begin() + 13, frame.begin() + 21),
              (std::vector<uint8_t>{0x40, 0x08, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(frame[12], 0);
    EXPECT_EQ(frame[21], 0);
    std::vector<uint8_t> tooShort(20, 0);
    // A 20-byte frame is refused and left untouched.
    EXPECT_FALSE(StampSequence(tooShort, 3.0));
    EXPECT_EQ(tooShort, std::vector<uint8_t>(20, 0));
}

TEST(GameFrame, ShortGeneralStarFrame) {
    // Only the first combination is short. Raising the third argument to 60, the second to 2 or
    // the first to 65 each makes it not short.
    EXPECT_TRUE(IsShort64Frame(64, 1, 59));
    EXPECT_FALSE(IsShort64Frame(64, 1, 60));
    EXPECT_FALSE(IsShort64Frame(64, 2, 30));
    EXPECT_FALSE(IsShort64Frame(65, 1, 30));

    ByteArray body;
    body.writeInt(0);
    body.writeByte(0);
    body.writeInt(5);        // code at 5
    body.writeDouble(17.0);  // seq at 9
    body.writeDouble(0.0);
    body.writeInt(1);
    body.writeByte(64);
    // The fields sit at fixed offsets in the 30 bytes. Code is at 5, after an int and a byte, and
    // seq is at 9. Action is at 25, after a second double, and module is at 29.
    WireMessage m = MakeShort64Message(std::span<const uint8_t>(body.data(), 30));
    EXPECT_EQ(m.code, 5);
    EXPECT_EQ(m.seq, 17.0);
    EXPECT_EQ(m.action, 1);
    EXPECT_EQ(m.module, 64);
    EXPECT_EQ(m.body,
              "{\"countVO\":{\"freeFlop\":10,\"goldFlop\":50,\"resetCount\":1,\"searchCount\":5},"
              "\"current\":\"1\",\"progresses\":null}");
}
