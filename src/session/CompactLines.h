#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "session/PackedLines.h"

namespace wz3 {

// A log's lines, oldest first, most of them deflated: the newest lines are
// kept packed as they are, and each time kBlockLines of them have gathered
// they are deflated together into one block. Log lines repeat themselves (the
// time stamp, the same tags and names), so a block takes a fraction of its
// text; reading the lines inflates the blocks one after another.
class CompactLines {
  public:
    static constexpr size_t kBlockLines = 100;

    void Append(std::string_view line);
    // Forgets the `count` oldest lines (all of them when there are fewer).
    void DropOldest(size_t count);
    // Forgets every line and gives the buffers back.
    void Clear();

    size_t size() const { return lines_; }
    bool empty() const { return lines_ == 0; }
    // Every line, oldest first.
    void ForEach(const std::function<void(std::string_view line)>& visit) const;
    // The bytes the buffers hold, used or not.
    size_t CapacityBytes() const;

  private:
    // kBlockLines lines (fewer after a drop from the front), each as a 4-byte
    // little-endian length and its bytes, deflated unless that did not
    // make them smaller.
    struct Block {
        std::string bytes;
        uint32_t rawSize = 0;
        uint32_t lines = 0;
        bool deflated = false;
    };

    static Block Seal(const PackedLines& lines);
    static PackedLines Unseal(const Block& block);

    std::vector<Block> blocks_;
    PackedLines open_;
    size_t lines_ = 0;
};

}  // namespace wz3
