/*
 * Builds and parses the frames exchanged with the codec peer. Every Build function writes the
 * header with BeginFrame, appends the fields of its kind, and ends with EndFrame, which fills in
 * the length once the content is known. ParseBridgeFrame works on the receive buffer. It waits
 * until a whole frame is held and cuts the content to that frame. It then reads the kind and
 * owner, lets ReadPayload choose the outcome by kind, and empties the buffer.
 */
#include "protocol/BridgeFrame.h"

#include <cstdio>

namespace wz3 {

namespace {

using namespace bridge_frame;

// Writes the 13-byte header: the marker at 0, a length placeholder at 4, the kind at 8 and the
// owner at 9, so the kind's own fields start at kBodyAt.
void BeginFrame(ByteArray& frame, BridgeKind kind, uint32_t ownerId) {
    frame.writeInt(kMarker);
    frame.writeInt(0);  // frame length, back-patched by EndFrame
    frame.writeByte(uint8_t(kind));
    frame.writeInt(int32_t(ownerId));
}

// Must come after the last write, since it counts every byte after the 8-byte marker and length: a
// 50-byte frame stores 42. The cursor is left at 8, not at the end.
void EndFrame(ByteArray& frame) {
    frame.setPosition(4);
    frame.writeInt(frame.length() - 8);
}

// Copies from offset `at` to the end of the content. The result is empty when the content stops at
// or before `at`.
std::vector<uint8_t> TailFrom(const ByteArray& held, uint32_t at) {
    if (uint32_t(held.length()) <= at) return {};
    return std::vector<uint8_t>(held.data() + at, held.data() + held.length());
}

// Expects the cursor at kBodyAt and the content cut to the frame, so any read past the frame
// returns zero.
void ReadPayload(ByteArray& frame, BridgeParse& r) {
    switch (r.kind) {
        case uint8_t(BridgeKind::GameData):
            r.outcome = BridgeParse::Outcome::Message;
            r.message.code = frame.readInt();
            r.message.seq = frame.readDouble();
            r.message.action = frame.readInt();
            r.message.module = frame.readByte();
            r.message.body = frame.readString();
            break;
        case uint8_t(BridgeKind::Request):
            r.outcome = BridgeParse::Outcome::GameFrame;
            r.bytes = TailFrom(frame, kBodyAt);
            break;
        case uint8_t(BridgeKind::Resource):
            r.outcome = BridgeParse::Outcome::Resource;
            // A kind-2 reply has a 4-byte field at offset 13 before the decoded resource, and that
            // field is skipped.
            r.bytes = TailFrom(frame, kBodyAt + 4);
            break;
        case uint8_t(BridgeKind::Greeting):
            r.outcome = BridgeParse::Outcome::GreetingReply;
            frame.readInt();  // two integers the program has no use for
            frame.readInt();
            break;
        default:
            r.outcome = BridgeParse::Outcome::Ignored;
            break;
    }
}

}  // namespace

std::unique_ptr<ByteArray> BuildRequestFrame(uint32_t sessionId, int32_t action, uint8_t module,
                                             const std::string& body) {
    auto frame = std::make_unique<ByteArray>();
    BeginFrame(*frame, BridgeKind::Request, sessionId);
    frame->writeDouble(0.0);  // the peer's place for the sequence number
    frame->writeInt(action);
    frame->writeByte(module);
    frame->writeString(body);
    EndFrame(*frame);
    return frame;
}

std::unique_ptr<ByteArray> BuildGameDataFrame(uint32_t sessionId, const uint8_t* body, int32_t L) {
    // A negative length is sent as an empty body, so it never reaches the size arithmetic or the
    // copy.
    if (L < 0) L = 0;
    auto frame = std::make_unique<ByteArray>(uint32_t(L) + kGameDataExtra);
    BeginFrame(*frame, BridgeKind::GameData, sessionId);
    // Offset 13 holds -1, then comes the body length, then the body. The header and these fields
    // take 21 of the 64 extra bytes reserved.
    frame->writeInt(-1);
    frame->writeInt(L);
    frame->writeBytes(body, uint32_t(L));
    EndFrame(*frame);
    return frame;
}

std::unique_ptr<ByteArray> BuildGreetingFrame(uint32_t serverId, const std::string& text,
                                              int32_t now) {
    auto frame = std::make_unique<ByteArray>(kGreetingSize);
    BeginFrame(*frame, BridgeKind::Greeting, serverId);
    frame->writeString(text);
    frame->writeInt(now);
    EndFrame(*frame);
    return frame;
}

std::unique_ptr<ByteArray> BuildResourceFrame(uint32_t windowId, std::span<const uint8_t> file) {
    auto frame = std::make_unique<ByteArray>(kResourceFrameSize);
    BeginFrame(*frame, BridgeKind::Resource, windowId);
    frame->writeBytes(file.data(), uint32_t(file.size()));
    EndFrame(*frame);
    return frame;
}

std::string GreetingText(std::time_t now) {
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &local);
    return text;
}

BridgeParse ParseBridgeFrame(ByteArray& held) {
    BridgeParse r;
    // With fewer than 16 bytes held the result is NeedMore and the buffer is untouched.
    if (uint32_t(held.length()) < kMinHeld) return r;
    held.setPosition(0);
    const int32_t marker = held.readInt();
    const int32_t frameLength = held.readInt();
    // A wrong marker, or a length outside 20..6800000, means the stream is out of step. Dropping
    // every held byte lets the next frame start afresh.
    if (marker != kMarker || frameLength < kMinFrameLength || frameLength > kMaxFrameLength) {
        held.clear();
        r.outcome = BridgeParse::Outcome::Discarded;
        return r;
    }
    // After the two header ints the cursor is at 8, so remaining() counts what follows the length
    // field. Rewinding makes the next call start from the beginning again.
    if (held.remaining() < uint32_t(frameLength)) {
        held.setPosition(0);
        return r;
    }
    // Reads stop at the end of this frame; whatever follows it is dropped below.
    held.setLength(int32_t(8 + frameLength));
    r.kind = held.readByte();
    r.ownerId = uint32_t(held.readInt());
    // The int at offset 13 is read for every kind, and -100 there means the peer delivered
    // nothing.
    if (held.readInt() == kNothingDelivered) {
        r.outcome = BridgeParse::Outcome::Ignored;
    } else {
        held.setPosition(kBodyAt);
        ReadPayload(held, r);
    }
    held.clear();
    return r;
}

}  // namespace wz3
