#include "gamedata/KeyIndex.h"

#include <algorithm>
#include <functional>

namespace wz3 {

namespace {

size_t HashOf(std::string_view key) {
    return std::hash<std::string_view>{}(key);
}

}  // namespace

void KeyIndex::Add(uint32_t row, std::string_view key) {
    entries_.push_back(Entry{row, uint32_t(keys_.size()), uint32_t(key.size()), kNone});
    keys_ += key;
}

void KeyIndex::Finish() {
    size_t capacity = 16;
    while (capacity < entries_.size() * 2) capacity *= 2;
    slots_.assign(capacity, 0);
    std::vector<uint32_t> tails;  // per entry that heads a key: its last entry so far
    tails.resize(entries_.size(), kNone);
    const size_t mask = capacity - 1;
    for (uint32_t e = 0; e < entries_.size(); ++e) {
        const std::string_view key = KeyOf(entries_[e]);
        for (size_t s = HashOf(key) & mask;; s = (s + 1) & mask) {
            if (slots_[s] == 0) {
                slots_[s] = e + 1;
                tails[e] = e;
                break;
            }
            const uint32_t head = slots_[s] - 1;
            if (KeyOf(entries_[head]) == key) {
                entries_[tails[head]].next = e;
                tails[head] = e;
                break;
            }
        }
    }
    keys_.shrink_to_fit();
    entries_.shrink_to_fit();
}

uint32_t KeyIndex::First(std::string_view key) const {
    if (slots_.empty()) return kNone;
    const size_t mask = slots_.size() - 1;
    for (size_t s = HashOf(key) & mask; slots_[s] != 0; s = (s + 1) & mask) {
        const Entry& e = entries_[slots_[s] - 1];
        if (KeyOf(e) == key) return e.row;
    }
    return kNone;
}

size_t KeyIndex::EntryOfRow(uint32_t row) const {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), row,
                               [](const Entry& e, uint32_t r) { return e.row < r; });
    return it != entries_.end() && it->row == row ? size_t(it - entries_.begin()) : size_t(kNone);
}

uint32_t KeyIndex::Next(uint32_t row) const {
    const size_t e = EntryOfRow(row);
    if (e == kNone || entries_[e].next == kNone) return kNone;
    return entries_[entries_[e].next].row;
}

size_t KeyIndex::MemoryBytes() const {
    return keys_.capacity() + entries_.capacity() * sizeof(Entry) +
           slots_.capacity() * sizeof(uint32_t);
}

}  // namespace wz3
