#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace wz3 {

// Deflate codes at best 258 repeated bytes in 2 bits, so no zlib stream
// inflates to more than 1032 times its own size. A size header that claims
// more was not written with the stream: it is refused before a block of
// that size is asked for.
constexpr uint64_t kMaxInflateRatio = 1032;
constexpr bool InflatedSizePlausible(uint64_t compressedBytes, uint64_t declaredBytes) {
    return declaredBytes <= (compressedBytes + 1) * kMaxInflateRatio;
}

// The one binary buffer of the program: a block of bytes with a cursor and
// big-endian typed reads and writes. Every frame, the account store and the
// game data pass through it.
//
// Reads never fail loudly: a read that would pass `length` returns zero and
// leaves the cursor where it is, so callers that need a whole record check
// `remaining()` first. Writes make room by growing the block to exactly what
// the write needs (no doubling): buffers that take many writes are created
// large enough instead.
class ByteArray {
  public:
    static constexpr uint32_t kDefaultSize = 1024;
    static constexpr uint32_t kDefaultExpandRatio = 40;
    static constexpr uint32_t kSizedExpandRatio = 35;

    ByteArray();
    explicit ByteArray(uint32_t size);
    virtual ~ByteArray();

    ByteArray(const ByteArray&) = delete;
    ByteArray& operator=(const ByteArray&) = delete;

    uint8_t readByte();
    int32_t readInt();
    double readDouble();
    std::string readString(int32_t n = 0);
    std::string textOfFirst(int32_t n) const;

    void writeInt(int32_t v);
    void writeDouble(double v);
    void writeBytes(const void* src, uint32_t count);
    void writeByte(uint8_t v) { writeBytes(&v, 1); }
    void writeString(const std::string& text);

    bool grow(uint32_t extra);
    bool compress();
    // Inflates the whole content. With a size header the output block is
    // the size the header gives, unless the stream could never reach it;
    // without one it is `expandRatio` times the content.
    bool uncompress(bool hasSizeHeader);

    // Empties the content without giving the block back.
    void clear() { length_ = 0, position_ = 0; }

    uint8_t* data() { return data_; }
    const uint8_t* data() const { return data_; }
    uint32_t initialSize() const { return initialSize_; }
    int32_t allocated() const { return allocated_; }
    int32_t length() const { return length_; }
    uint32_t position() const { return position_; }
    uint32_t expandRatio() const { return expandRatio_; }
    // Bytes between the cursor and the end of the content.
    uint32_t remaining() const;

    void setPosition(uint32_t position) { position_ = position; }
    // Cuts or extends the content; never beyond the block.
    void setLength(int32_t length);

  private:
    bool canRead(uint32_t width) const;
    void makeRoom(uint32_t width);
    bool replaceContent(const uint8_t* bytes, uint32_t count);

    uint8_t* data_ = nullptr;
    uint32_t initialSize_ = 0;
    int32_t allocated_ = 0;
    int32_t length_ = 0;
    uint32_t position_ = 0;
    uint32_t expandRatio_ = 0;
};

}  // namespace wz3
