/*
 * Answers the client's bridge frames and cuts its byte stream into them. BridgeFrameSplitter keeps
 * the bytes Append receives, and Next hands them out one whole frame at a time, skipping bytes
 * that cannot begin one. AnswerBridgeFrame reads the kind and owner of each frame and passes the
 * remaining fields to the Answer function for that kind. Every answer is built by Reply. Short or
 * bad input, an unknown kind and a bad_alloc all end in NothingDelivered, so each frame gets a
 * reply.
 */
#include "codec/CodecPeer.h"

#include <algorithm>
#include <string_view>

#include "protocol/ByteArray.h"

namespace wz3::codec {

namespace {

// Marker plus frame length; the frame length counts only the bytes after these eight.
constexpr uint32_t kHeader = 8;
// The kind byte sits at offset 8 and the owner at 9..12, so the kind fields start here.
constexpr uint32_t kFieldsAt = 13;
constexpr uint8_t kGameData = 0, kRequest = 1, kResource = 2, kGreeting = 3;

// Big-endian signed 32-bit read; the caller must have checked that four bytes exist at `at`.
int32_t LoadI32(std::span<const uint8_t> b, size_t at) {
    return int32_t(uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 |
                   b[at + 3]);
}

// A reply under construction: header first, fields, then padding and the
// frame length.
class Reply {
  public:
    // Writes the 13-byte head: marker -2, a zero length that Finish patches, the kind and the
    // owner.
    Reply(uint8_t kind, uint32_t owner, uint32_t sizeHint = 64) : frame_(sizeHint) {
        frame_.writeInt(-2);
        frame_.writeInt(0);
        frame_.writeByte(kind);
        frame_.writeInt(int32_t(owner));
    }
    ByteArray& out() { return frame_; }
    // Pads with zero bytes up to the minimum frame length, then patches the real length at offset
    // 4. A bare NothingDelivered holds 13 + 4 bytes, a frame length of 9, so eleven zeros raise it
    // to 20 and the reply is 28 bytes in all.
    std::vector<uint8_t> Finish() {
        while (frame_.length() - int32_t(kHeader) < kMinReplyFrameLength) frame_.writeByte(0);
        frame_.setPosition(4);
        frame_.writeInt(frame_.length() - int32_t(kHeader));
        return std::vector<uint8_t>(frame_.data(), frame_.data() + frame_.length());
    }

  private:
    ByteArray frame_;
};

// The refusal reply carries -100 as its only field and echoes the kind and owner of the frame it
// answers.
std::vector<uint8_t> NothingDelivered(uint8_t kind, uint32_t owner) {
    Reply r(kind, owner);
    r.out().writeInt(kNothingDelivered);
    return r.Finish();
}

std::vector<uint8_t> AnswerRequest(uint32_t owner, std::span<const uint8_t> fields) {
    // f64 placeholder, i32 action, u8 module, i32 n, n bytes of JSON
    if (fields.size() < 17) return NothingDelivered(kRequest, owner);
    const int32_t action = LoadI32(fields, 8);
    const uint8_t module = fields[12];
    const int32_t n = LoadI32(fields, 13);
    // The size check above keeps the subtraction from wrapping, and a negative or overrunning JSON
    // count is refused rather than read past the fields.
    if (n < 0 || size_t(n) > fields.size() - 17) return NothingDelivered(kRequest, owner);
    std::string_view body(reinterpret_cast<const char*>(fields.data() + 17), size_t(n));
    // The eight leading placeholder bytes are never read; the request is rebuilt as a game frame
    // whose seq is 0.
    const std::vector<uint8_t> gameFrame = EncodeRequestFrame(action, module, body);
    // kFieldsAt plus the game frame is the whole reply before padding, and it must stay under the
    // client's buffer limit.
    if (kFieldsAt + gameFrame.size() > kMaxReplyBytes) return NothingDelivered(kRequest, owner);
    Reply r(kRequest, owner, uint32_t(kFieldsAt + gameFrame.size()));
    r.out().writeBytes(gameFrame.data(), uint32_t(gameFrame.size()));
    return r.Finish();
}

std::vector<uint8_t> AnswerGameData(uint32_t owner, std::span<const uint8_t> fields) {
    // i32 -1, i32 L, L body bytes of one incoming game frame
    if (fields.size() < 8) return NothingDelivered(kGameData, owner);
    const int32_t L = LoadI32(fields, 4);
    // L is checked against what the fields hold before the body span is cut.
    if (L < 0 || size_t(L) > fields.size() - 8) return NothingDelivered(kGameData, owner);
    auto decoded = DecodeMessageBody(fields.subspan(8, size_t(L)));
    if (!decoded) return NothingDelivered(kGameData, owner);
    const WireMessage& m = *decoded.value;
    // Sized to mirror the writes below: 13 head bytes, then code 4, seq 8, action 4 and module 1,
    // then 4 plus the body for the string.
    const size_t size = kFieldsAt + 4 + 8 + 4 + 1 + 4 + m.body.size();
    if (size > kMaxReplyBytes) return NothingDelivered(kGameData, owner);
    Reply r(kGameData, owner, uint32_t(size));
    r.out().writeInt(m.code);
    r.out().writeDouble(m.seq);
    r.out().writeInt(m.action);
    r.out().writeByte(uint8_t(m.module));
    r.out().writeString(m.body);
    return r.Finish();
}

std::vector<uint8_t> AnswerResource(uint32_t owner, std::span<const uint8_t> file) {
    auto decoded = DecodeResource(file);
    if (!decoded) return NothingDelivered(kResource, owner);
    const std::vector<uint8_t>& local = *decoded.value;
    const size_t size = kFieldsAt + 4 + local.size();
    if (size > kMaxReplyBytes) return NothingDelivered(kResource, owner);
    Reply r(kResource, owner, uint32_t(size));
    // A zero status, then the game data's zlib stream, still compressed.
    r.out().writeInt(0);
    r.out().writeBytes(local.data(), uint32_t(local.size()));
    return r.Finish();
}

// Two zero fields; Finish pads the frame length from 8 to 20.
std::vector<uint8_t> AnswerGreeting(uint32_t owner) {
    Reply r(kGreeting, owner);
    r.out().writeInt(0);
    r.out().writeInt(0);
    return r.Finish();
}

}  // namespace

std::vector<uint8_t> AnswerBridgeFrame(std::span<const uint8_t> frame) {
    // The frame is too short to hold a kind and owner, so the refusal carries kind 0 and owner 0.
    if (frame.size() < kFieldsAt) return NothingDelivered(0, 0);
    const uint8_t kind = frame[8];
    const uint32_t owner = uint32_t(LoadI32(frame, 9));
    const auto fields = frame.subspan(kFieldsAt);
    // An allocation failure in any Answer function still yields a reply for this frame.
    try {
        switch (kind) {
            case kRequest:
                return AnswerRequest(owner, fields);
            case kGameData:
                return AnswerGameData(owner, fields);
            case kResource:
                return AnswerResource(owner, fields);
            case kGreeting:
                return AnswerGreeting(owner);
            default:
                return NothingDelivered(kind, owner);
        }
    } catch (const std::bad_alloc&) {
        // Too large to handle here; the frame is still answered.
        return NothingDelivered(kind, owner);
    }
}

void BridgeFrameSplitter::Append(std::span<const uint8_t> bytes) {
    // Drops the consumed prefix only once it is at least half of what is held, which spreads the
    // cost of erasing over many appends; with 100 bytes held and start_ at 60, the first 60 bytes
    // go.
    if (start_ > 0 && start_ >= held_.size() / 2) {
        held_.erase(held_.begin(), held_.begin() + std::ptrdiff_t(start_));
        start_ = 0;
    }
    held_.insert(held_.end(), bytes.begin(), bytes.end());
}

// An incomplete frame consumes nothing, so after a later Append, Next finds it again at the same
// start.
std::optional<std::vector<uint8_t>> BridgeFrameSplitter::Next() {
    for (;;) {
        const size_t have = held_.size() - start_;
        if (have < kHeader) return std::nullopt;
        const std::span<const uint8_t> at(held_.data() + start_, have);
        const int32_t marker = LoadI32(at, 0);
        const int32_t length = LoadI32(at, 4);
        // A length below 5 could not hold the kind and owner, and one above the request limit is
        // taken as noise.
        if (marker != -2 || length < int32_t(kFieldsAt - kHeader) ||
            uint32_t(length) > kMaxRequestFrameLength) {
            // Moving on one byte at a time finds a marker that begins anywhere inside the skipped
            // bytes.
            ++start_;
            ++skipped_;
            continue;
        }
        if (have < kHeader + uint32_t(length)) return std::nullopt;
        // The frame is copied with its eight-byte head, in the form AnswerBridgeFrame reads.
        std::vector<uint8_t> frame(at.begin(), at.begin() + kHeader + uint32_t(length));
        start_ += frame.size();
        return frame;
    }
}

}  // namespace wz3::codec
