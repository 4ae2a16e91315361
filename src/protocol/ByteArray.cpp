/*
 * Implements the cursor-based big-endian buffer over a block from calloc, realloc and free.
 * `length_` marks the end of the content and `allocated_` the size of the block. Reads are checked
 * against the length, while writes grow the block through makeRoom and raise the length to the
 * cursor. compress and uncompress run zlib into a separate block and copy the result back through
 * replaceContent, which leaves the cursor at 0.
 */
#include "protocol/ByteArray.h"

#include <zlib.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace wz3 {

namespace {

// Frees blocks that came from std::malloc, used here for the zlib output buffers.
struct FreeDeleter {
    void operator()(uint8_t* p) const { std::free(p); }
};
using CBlock = std::unique_ptr<uint8_t, FreeDeleter>;

uint32_t LoadBigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

void StoreBigEndian32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24), p[1] = uint8_t(v >> 16), p[2] = uint8_t(v >> 8), p[3] = uint8_t(v);
}

}  // namespace

// A default buffer differs from a sized one only in its larger uncompress ratio: 40 instead of 35.
ByteArray::ByteArray() : ByteArray(kDefaultSize) {
    expandRatio_ = kDefaultExpandRatio;
}

ByteArray::ByteArray(uint32_t size) : initialSize_(size), expandRatio_(kSizedExpandRatio) {
    // A zero size still gets a one-byte block, so data_ is not null, while allocated_ records 0.
    data_ = static_cast<uint8_t*>(std::calloc(size ? size : 1, 1));
    if (!data_) throw std::bad_alloc();
    allocated_ = int32_t(size);
}

ByteArray::~ByteArray() {
    std::free(data_);
}

uint32_t ByteArray::remaining() const {
    return position_ < uint32_t(length_) ? uint32_t(length_) - position_ : 0;
}

void ByteArray::setLength(int32_t length) {
    if (length < 0) length = 0;
    if (length > allocated_) length = allocated_;
    length_ = length;
}

bool ByteArray::canRead(uint32_t width) const {
    // Unsigned, in 64 bits: a cursor near the top of the range must not wrap.
    return uint64_t(position_) + width <= uint64_t(uint32_t(length_));
}

uint8_t ByteArray::readByte() {
    if (!canRead(1)) return 0;
    return data_[position_++];
}

int32_t ByteArray::readInt() {
    if (!canRead(4)) return 0;
    uint32_t v = LoadBigEndian32(data_ + position_);
    position_ += 4;
    return int32_t(v);
}

double ByteArray::readDouble() {
    if (!canRead(8)) return 0.0;
    uint64_t hi = LoadBigEndian32(data_ + position_);
    uint64_t lo = LoadBigEndian32(data_ + position_ + 4);
    position_ += 8;
    return std::bit_cast<double>(hi << 32 | lo);
}

// With n of 0 the length comes from a 4-byte prefix; otherwise n bytes are taken with no prefix. A
// prefix below 1, or one that runs past the content, gives an empty text, and the prefix has
// already been consumed.
std::string ByteArray::readString(int32_t n) {
    if (n == 0) n = readInt();
    if (n < 1) return {};
    if (!canRead(uint32_t(n))) return {};
    const char* start = reinterpret_cast<const char*>(data_ + position_);
    position_ += uint32_t(n);
    // The text ends at an embedded NUL, as a C string would.
    return std::string(start, strnlen(start, size_t(n)));
}

// Reads from the start of the block rather than from the cursor, and keeps embedded NULs.
std::string ByteArray::textOfFirst(int32_t n) const {
    if (n < 0 || length_ < n) return {};
    return std::string(reinterpret_cast<const char*>(data_), size_t(n));
}

// Example: with a block of 1024, cursor 1022 and width 4, the shortfall is -2, so the block
// becomes 1026.
void ByteArray::makeRoom(uint32_t width) {
    int64_t shortfall = int64_t(allocated_) - int64_t(position_) - int64_t(width);
    if (shortfall > 0) return;
    int64_t wanted = int64_t(allocated_) - shortfall;  // exactly position + width
    // The block size is an int32, so a larger request is reported as an allocation failure.
    if (wanted > INT32_MAX) throw std::bad_alloc();
    auto* grown = static_cast<uint8_t*>(std::realloc(data_, size_t(wanted ? wanted : 1)));
    if (!grown) throw std::bad_alloc();
    // Bytes between the old end and the cursor read back as zero, as in a fresh block.
    if (wanted > allocated_) std::memset(grown + allocated_, 0, size_t(wanted - allocated_));
    data_ = grown;
    allocated_ = int32_t(wanted);
}

void ByteArray::writeInt(int32_t v) {
    makeRoom(4);
    StoreBigEndian32(data_ + position_, uint32_t(v));
    position_ += 4;
    // The content grows only when a write passes its end. An overwrite inside it, as EndFrame
    // does, keeps the length.
    if (int64_t(position_) > length_) length_ = int32_t(position_);
}

void ByteArray::writeDouble(double v) {
    uint64_t bits = std::bit_cast<uint64_t>(v);
    makeRoom(8);
    StoreBigEndian32(data_ + position_, uint32_t(bits >> 32));
    StoreBigEndian32(data_ + position_ + 4, uint32_t(bits));
    position_ += 8;
    if (int64_t(position_) > length_) length_ = int32_t(position_);
}

void ByteArray::writeBytes(const void* src, uint32_t count) {
    makeRoom(count);
    if (count) std::memcpy(data_ + position_, src, count);
    position_ += count;
    if (int64_t(position_) > length_) length_ = int32_t(position_);
}

void ByteArray::writeString(const std::string& text) {
    writeInt(int32_t(text.size()));
    writeBytes(text.data(), uint32_t(text.size()));
}

// Unlike makeRoom it reports failure with false instead of throwing, and the block stays as it
// was.
bool ByteArray::grow(uint32_t extra) {
    int64_t wanted = int64_t(allocated_) + extra;
    if (wanted > INT32_MAX) return false;
    auto* grown = static_cast<uint8_t*>(std::realloc(data_, size_t(wanted ? wanted : 1)));
    if (!grown) return false;
    std::memset(grown + allocated_, 0, extra);
    data_ = grown;
    allocated_ = int32_t(wanted);
    return true;
}

// Copies over the start of the block and grows it only when the new content is larger, so the
// block never shrinks.
bool ByteArray::replaceContent(const uint8_t* bytes, uint32_t count) {
    if (int64_t(count) > allocated_ && !grow(count - uint32_t(allocated_))) return false;
    std::memcpy(data_, bytes, count);
    length_ = int32_t(count);
    position_ = 0;
    return true;
}

bool ByteArray::compress() {
    if (length_ <= 0) return false;
    // This is the output bound used for zlib's compress: 1000 bytes give a capacity of 1022, in a
    // block of 1026 with the 4-byte size header in front.
    uLongf capacity = uLongf(double(length_) * 1.01 + 12);
    CBlock out(static_cast<uint8_t*>(std::malloc(4 + capacity)));
    if (!out) return false;
    if (::compress(out.get() + 4, &capacity, data_, uLong(length_)) != Z_OK) return false;
    // The header holds the size before compression, which uncompress(true) reads back.
    StoreBigEndian32(out.get(), uint32_t(length_));
    return replaceContent(out.get(), uint32_t(4 + capacity));
}

bool ByteArray::uncompress(bool hasSizeHeader) {
    position_ = 0;
    // With a header the cursor ends at 4, so the stream is what remains after it. Without one the
    // whole content is the stream and the output size is a guess from the ratio: 35 × 200 bytes =
    // 7000.
    int64_t expected = hasSizeHeader ? int64_t(readInt()) : int64_t(expandRatio_) * length_;
    if (expected <= 0 || expected > INT32_MAX) return false;
    // A header claiming 10,000,000 bytes for 100 compressed ones is refused, because at most 101 ×
    // 1032 = 104,232 bytes can come out.
    if (!InflatedSizePlausible(remaining(), uint64_t(expected))) return false;
    CBlock out(static_cast<uint8_t*>(std::malloc(size_t(expected))));
    if (!out) return false;
    uLongf produced = uLongf(expected);
    const uint32_t start = position_;
    // A stream that inflates past `expected` fails here, and the content is left as it was. On
    // success `produced` becomes the real size.
    if (::uncompress(out.get(), &produced, data_ + start, uLong(uint32_t(length_) - start)) != Z_OK)
        return false;
    return replaceContent(out.get(), uint32_t(produced));
}

}  // namespace wz3
