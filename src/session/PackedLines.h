#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wz3 {

// Lines of text kept back to back in one buffer, oldest first, with the end
// of each line beside them. An account log of a thousand short lines then
// costs its characters and four bytes a line; one string or JSON value per
// line cost several times that, on every one of many accounts.
class PackedLines {
  public:
    void Append(std::string_view line);
    // Forgets the `count` oldest lines (all of them when there are fewer).
    void DropOldest(size_t count);
    // Forgets every line and gives the buffers back.
    void Clear();

    size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }
    std::string_view operator[](size_t index) const;
    // The bytes the buffers hold, used or not.
    size_t CapacityBytes() const;

  private:
    std::string text_;
    // Where each line ends in `text_`; a line starts where the one before it
    // ends.
    std::vector<uint32_t> ends_;
};

}  // namespace wz3
