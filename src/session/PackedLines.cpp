#include "session/PackedLines.h"

#include <algorithm>

namespace wz3 {

void PackedLines::Append(std::string_view line) {
    // A quarter more each time rather than double: the buffer settles at the
    // size of a full log, and a doubled one would stay up to half empty on
    // every account.
    if (const size_t needed = text_.size() + line.size(); needed > text_.capacity())
        text_.reserve(std::max(needed, text_.size() + text_.size() / 4));
    text_.append(line);
    ends_.push_back(uint32_t(text_.size()));
}

void PackedLines::DropOldest(size_t count) {
    if (count >= ends_.size()) {
        text_.clear();
        ends_.clear();
        return;
    }
    if (count == 0) return;
    // The buffers keep their capacity: a capped log fills up to the same
    // size again, and a smaller buffer would only be grown once more.
    const uint32_t dropped = ends_[count - 1];
    text_.erase(0, dropped);
    ends_.erase(ends_.begin(), ends_.begin() + ptrdiff_t(count));
    std::for_each(ends_.begin(), ends_.end(), [dropped](uint32_t& end) { end -= dropped; });
}

void PackedLines::Clear() {
    std::string().swap(text_);
    std::vector<uint32_t>().swap(ends_);
}

std::string_view PackedLines::operator[](size_t index) const {
    const uint32_t begin = index == 0 ? 0 : ends_[index - 1];
    return std::string_view(text_).substr(begin, ends_[index] - begin);
}

size_t PackedLines::CapacityBytes() const {
    return text_.capacity() + ends_.capacity() * sizeof(uint32_t);
}

}  // namespace wz3
