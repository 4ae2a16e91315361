/*
 * Keeps log lines in blocks: new lines gather in an open PackedLines until it holds kBlockLines,
 * and then Seal writes them as one Block of 4-byte lengths and line bytes, deflated by zlib when
 * that comes out smaller. DropOldest takes whole blocks from the front first and reseals the block
 * where the drop ends. ForEach visits the sealed blocks and then the open lines, so lines come out
 * in the order they were appended.
 */
#include "session/CompactLines.h"

#include <zlib.h>

#include <stdexcept>

namespace wz3 {

namespace {

// Least significant byte first: a length of 0x0102 is written as 02 01 00 00.
void PutLength(std::string& out, uint32_t length) {
    for (int i = 0; i < 4; ++i) out.push_back(char((length >> (8 * i)) & 0xff));
}

// The caller makes sure four bytes remain at `at`.
uint32_t GetLength(std::string_view in, size_t at) {
    uint32_t length = 0;
    for (int i = 0; i < 4; ++i) length |= uint32_t(uint8_t(in[at + size_t(i)])) << (8 * i);
    return length;
}

}  // namespace

void CompactLines::Append(std::string_view line) {
    open_.Append(line);
    ++lines_;
    // Sealing happens once the open lines reach kBlockLines, so a block holds exactly that many
    // lines.
    if (open_.size() < kBlockLines) return;
    blocks_.push_back(Seal(open_));
    // The open lines keep their buffer: the next block fills it again.
    open_.DropOldest(open_.size());
}

void CompactLines::DropOldest(size_t count) {
    if (count >= lines_) {
        blocks_.clear();
        open_.DropOldest(open_.size());
        lines_ = 0;
        return;
    }
    lines_ -= count;
    size_t whole = 0;
    while (whole < blocks_.size() && count >= blocks_[whole].lines) count -= blocks_[whole++].lines;
    blocks_.erase(blocks_.begin(), blocks_.begin() + ptrdiff_t(whole));
    if (count == 0) return;
    if (blocks_.empty()) {
        open_.DropOldest(count);
        return;
    }
    // The drop ends inside a block: the rest of it is sealed again.
    PackedLines rest = Unseal(blocks_.front());
    rest.DropOldest(count);
    blocks_.front() = Seal(rest);
}

void CompactLines::Clear() {
    // Swapping with an empty vector gives back the capacity as well, which clear alone would keep.
    std::vector<Block>().swap(blocks_);
    open_.Clear();
    lines_ = 0;
}

void CompactLines::ForEach(const std::function<void(std::string_view line)>& visit) const {
    for (const Block& block : blocks_) {
        const PackedLines lines = Unseal(block);
        for (size_t i = 0; i < lines.size(); ++i) visit(lines[i]);
    }
    for (size_t i = 0; i < open_.size(); ++i) visit(open_[i]);
}

// Counts the memory that is held, not the bytes in use.
size_t CompactLines::CapacityBytes() const {
    size_t bytes = blocks_.capacity() * sizeof(Block) + open_.CapacityBytes();
    for (const Block& block : blocks_) bytes += block.bytes.capacity();
    return bytes;
}

CompactLines::Block CompactLines::Seal(const PackedLines& lines) {
    std::string raw;
    size_t size = 0;
    for (size_t i = 0; i < lines.size(); ++i) size += 4 + lines[i].size();
    raw.reserve(size);
    for (size_t i = 0; i < lines.size(); ++i) {
        PutLength(raw, uint32_t(lines[i].size()));
        raw.append(lines[i]);
    }
    Block block;
    block.rawSize = uint32_t(raw.size());
    block.lines = uint32_t(lines.size());
    // compressBound is the largest possible deflated size. The deflated bytes are kept only when
    // they are strictly smaller than the raw ones.
    uLongf deflatedSize = compressBound(uLong(raw.size()));
    std::string deflated(deflatedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(deflated.data()), &deflatedSize,
                  reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()),
                  Z_DEFAULT_COMPRESSION) == Z_OK &&
        deflatedSize < raw.size()) {
        deflated.resize(deflatedSize);
        deflated.shrink_to_fit();
        block.bytes = std::move(deflated);
        block.deflated = true;
    } else {
        block.bytes = std::move(raw);
    }
    return block;
}

PackedLines CompactLines::Unseal(const Block& block) {
    std::string inflated;
    std::string_view raw = block.bytes;
    if (block.deflated) {
        inflated.resize(block.rawSize);
        uLongf size = block.rawSize;
        // The block was deflated here from these very bytes: a failure is
        // memory that changed underneath, not input to put up with.
        if (uncompress(reinterpret_cast<Bytef*>(inflated.data()), &size,
                       reinterpret_cast<const Bytef*>(block.bytes.data()),
                       uLong(block.bytes.size())) != Z_OK ||
            size != block.rawSize)
            throw std::runtime_error("a sealed log block does not inflate");
        raw = inflated;
    }
    PackedLines lines;
    // Each step reads one length prefix and that many bytes after it.
    for (size_t at = 0; at + 4 <= raw.size();) {
        const uint32_t length = GetLength(raw, at);
        lines.Append(raw.substr(at + 4, length));
        at += 4 + length;
    }
    return lines;
}

}  // namespace wz3
