/*
 * Encodes and decodes the game's request frames, message frames and game data file. Writer appends
 * big-endian fields and can later patch the flag byte and the frame length in place. Reader takes
 * the fields back in the same order once each Decode function has checked the minimum header size.
 * Both frame bodies end in a JSON byte count and a raw or deflated payload, which WritePayload and
 * ReadPayload share. Inflate bounds each declared size before it allocates.
 */
#include "codec/PayloadCodec.h"

#include <zlib.h>

#include <bit>

#include "protocol/ByteArray.h"

namespace wz3::codec {

namespace {

// The marker that opens every game frame, ahead of the body length L.
constexpr int32_t kGameMarker = -1;
// Body bytes up to and including the JSON byte count.
constexpr uint32_t kRequestHeader = 22;
// Message body head: magic 4, flags 1, code 4, seq 8, server time 8, action 4, module 1 and byte
// count 4; the request's 22 is the same without code and server time.
constexpr uint32_t kReplyHeader = 34;
// Magic, uncompressed size and CRC-32, four bytes each.
constexpr uint32_t kResourceHeader = 12;

class Writer {
  public:
    void U8(uint8_t v) { out_.push_back(v); }
    // Most significant byte first.
    void U32(uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) out_.push_back(uint8_t(v >> shift));
    }
    // The IEEE bits of the double, high word first.
    void F64(double v) {
        uint64_t bits = std::bit_cast<uint64_t>(v);
        U32(uint32_t(bits >> 32));
        U32(uint32_t(bits));
    }
    void Bytes(std::span<const uint8_t> b) { out_.insert(out_.end(), b.begin(), b.end()); }
    // ORs into a byte already written; this sets the flag byte once the payload form is known.
    void SetBits(size_t at, uint8_t bits) { out_[at] |= bits; }
    // Overwrites four bytes already written, so `at` plus 4 must not pass the end.
    void PatchU32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) out_[at + i] = uint8_t(v >> (24 - 8 * i));
    }
    size_t size() const { return out_.size(); }
    std::vector<uint8_t> Take() { return std::move(out_); }

  private:
    std::vector<uint8_t> out_;
};

// Reads a body whose length has been checked against its header size first.
class Reader {
  public:
    explicit Reader(std::span<const uint8_t> in) : in_(in) {}
    uint8_t U8() { return in_[at_++]; }
    uint32_t U32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = v << 8 | in_[at_++];
        return v;
    }
    // Rebuilds the double from two big-endian words, high word first, matching Writer::F64.
    double F64() {
        uint64_t hi = U32();
        return std::bit_cast<double>(hi << 32 | U32());
    }
    // Everything not yet read, taken as the payload.
    std::span<const uint8_t> Rest() const { return in_.subspan(at_); }

  private:
    std::span<const uint8_t> in_;
    size_t at_ = 0;
};

std::span<const uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Gives an empty result when compression fails, which WritePayload takes as a reason to send the
// text raw.
std::vector<uint8_t> Deflate(std::span<const uint8_t> in) {
    // compressBound gives the worst-case size; the vector is then cut to what compress2 wrote.
    uLongf size = compressBound(uLong(in.size()));
    std::vector<uint8_t> out(size);
    if (compress2(out.data(), &size, in.data(), uLong(in.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
        return {};
    out.resize(size);
    return out;
}

// Inflates a zlib stream that must produce exactly `expected` bytes. A size
// that the stream could never inflate to is refused before the output is
// allocated: fourteen bytes must not cost a quarter of a gigabyte.
std::optional<std::string> Inflate(std::span<const uint8_t> in, uint32_t expected,
                                   std::string& error) {
    if (!InflatedSizePlausible(in.size(), expected)) {
        error = "declared size out of proportion to the compressed bytes";
        return std::nullopt;
    }
    std::string out(expected, '\0');
    uLongf produced = expected;
    uLong consumed = uLong(in.size());
    // Besides a Z_OK result, the output must be exactly `expected` bytes and the stream must use
    // all of `in`, so trailing bytes after the stream are refused.
    int rc = uncompress2(reinterpret_cast<Bytef*>(out.data()), &produced, in.data(), &consumed);
    if (rc != Z_OK || produced != expected || consumed != in.size()) {
        error = "not a zlib stream of the stated size";
        return std::nullopt;
    }
    return out;
}

// Payload: the JSON text as it is, or deflated when that is worth it.
void WritePayload(Writer& w, size_t flagsAt, std::string_view json) {
    // The count is always the text's own length, deflated or not, so the reader knows what size to
    // inflate to.
    w.U32(uint32_t(json.size()));
    std::vector<uint8_t> packed;
    if (json.size() >= kDeflateFrom) packed = Deflate(AsBytes(json));
    // A 300-byte text that packs to 120 bytes gets the flag and 120 bytes after the count. A text
    // under 256 bytes, or one that packing does not shrink, goes raw and the flag stays 0.
    if (!packed.empty() && packed.size() < json.size()) {
        w.SetBits(flagsAt, kFlagDeflated);
        w.Bytes(packed);
        return;
    }
    w.Bytes(AsBytes(json));
}

std::optional<std::string> ReadPayload(Reader& r, uint8_t flags, std::string& error) {
    // count is the size of the JSON text, not of the bytes that follow when they are deflated.
    uint32_t count = r.U32();
    auto rest = r.Rest();
    if (count > kMaxJsonBytes) {
        error = "payload longer than the largest JSON text accepted";
        return std::nullopt;
    }
    if (!(flags & kFlagDeflated)) {
        // A raw payload must fill the rest of the body exactly; any trailing bytes are refused.
        if (rest.size() != count) {
            error = "payload size does not match its byte count";
            return std::nullopt;
        }
        return std::string(rest.begin(), rest.end());
    }
    std::string why;
    auto text = Inflate(rest, count, why);
    if (!text) error = "payload: " + why;
    return text;
}

void BeginGameFrame(Writer& w) {
    w.U32(uint32_t(kGameMarker));
    w.U32(0);  // L, patched when the body is complete
}

std::vector<uint8_t> EndGameFrame(Writer& w) {
    // L counts every byte after the marker and L itself.
    w.PatchU32(4, uint32_t(w.size() - 8));
    return w.Take();
}

}  // namespace

std::vector<uint8_t> EncodeRequestFrame(int32_t action, uint8_t module, std::string_view body,
                                        double seq) {
    Writer w;
    BeginGameFrame(w);
    w.U32(kRequestMagic);
    // The flag byte sits at offset 12, after marker, L and magic, so seq lands at 13.
    const size_t flagsAt = w.size();
    w.U8(0);
    w.F64(seq);
    w.U32(uint32_t(action));
    w.U8(module);
    WritePayload(w, flagsAt, body);
    return EndGameFrame(w);
}

Decoded<RequestRecord> DecodeRequestBody(std::span<const uint8_t> body) {
    // The header size also guarantees the byte count can be read; ReadPayload checks the payload
    // length against it.
    if (body.size() < kRequestHeader) return Decoded<RequestRecord>::Fail("request too short");
    Reader r(body);
    if (r.U32() != kRequestMagic) return Decoded<RequestRecord>::Fail("not a request frame");
    const uint8_t flags = r.U8();
    RequestRecord rec;
    rec.seq = r.F64();
    rec.action = int32_t(r.U32());
    rec.module = r.U8();
    std::string error;
    auto text = ReadPayload(r, flags, error);
    if (!text) return Decoded<RequestRecord>::Fail(error);
    rec.body = std::move(*text);
    return {std::move(rec), {}};
}

std::vector<uint8_t> EncodeMessageFrame(const WireMessage& m, double serverTimeMs) {
    Writer w;
    BeginGameFrame(w);
    w.U32(kReplyMagic);
    const size_t flagsAt = w.size();
    w.U8(0);
    w.U32(uint32_t(m.code));
    w.F64(m.seq);
    w.F64(serverTimeMs);
    w.U32(uint32_t(m.action));
    w.U8(uint8_t(m.module));
    WritePayload(w, flagsAt, m.body);
    return EndGameFrame(w);
}

Decoded<WireMessage> DecodeMessageBody(std::span<const uint8_t> body) {
    if (body.size() < kReplyHeader) return Decoded<WireMessage>::Fail("message too short");
    Reader r(body);
    if (r.U32() != kReplyMagic) return Decoded<WireMessage>::Fail("not a message frame");
    const uint8_t flags = r.U8();
    WireMessage m;
    m.code = int32_t(r.U32());
    m.seq = r.F64();
    r.F64();  // server time, for the server's own log
    m.action = int32_t(r.U32());
    m.module = r.U8();
    std::string error;
    auto text = ReadPayload(r, flags, error);
    if (!text) return Decoded<WireMessage>::Fail(error);
    m.body = std::move(*text);
    return {std::move(m), {}};
}

std::vector<uint8_t> EncodeResource(std::string_view json) {
    Writer w;
    w.U32(kResourceMagic);
    w.U32(uint32_t(json.size()));
    // The checksum covers the uncompressed text. Unlike frame payloads, the resource stream is
    // deflated at every size.
    w.U32(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(json.data()), uInt(json.size()))));
    w.Bytes(Deflate(AsBytes(json)));
    return w.Take();
}

Decoded<std::vector<uint8_t>> DecodeResource(std::span<const uint8_t> file) {
    using Result = Decoded<std::vector<uint8_t>>;
    if (file.size() < kResourceHeader) return Result::Fail("game data file too short");
    Reader r(file);
    if (r.U32() != kResourceMagic) return Result::Fail("not a game data file");
    const uint32_t count = r.U32();
    const uint32_t crc = r.U32();
    // A size of zero is refused along with any size above kMaxResourceBytes.
    if (count == 0 || count > kMaxResourceBytes) return Result::Fail("game data size out of range");
    auto stream = r.Rest();
    std::string why;
    auto text = Inflate(stream, count, why);
    if (!text) return Result::Fail("game data: " + why);
    // The checksum is taken over the inflated text, so the stream and its declared size are both
    // verified.
    if (crc32(0, reinterpret_cast<const Bytef*>(text->data()), uInt(text->size())) != crc)
        return Result::Fail("game data checksum mismatch");
    // local.o is the same zlib stream, checked: the loader inflates it again.
    return {std::vector<uint8_t>(stream.begin(), stream.end()), {}};
}

// From the eight header bytes alone: with L = 40 and 30 bytes held this gives 0, and with 48 or
// more held it gives 48.
std::optional<size_t> CompleteRequestFrame(std::span<const uint8_t> stream) {
    if (stream.size() < 8) return 0;
    Reader r(stream);
    if (int32_t(r.U32()) != kGameMarker) return std::nullopt;
    const uint32_t L = r.U32();
    // An L below 22 cannot hold a request head, and one above kMaxJsonBytes + 22 exceeds the
    // largest accepted JSON text plus that head.
    if (L < kRequestHeader || L > kMaxJsonBytes + kRequestHeader) return std::nullopt;
    return stream.size() - 8 >= L ? size_t(8 + L) : 0;
}

}  // namespace wz3::codec
