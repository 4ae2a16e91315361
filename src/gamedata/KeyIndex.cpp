/*
 * Maps key texts to table rows with an open-addressing hash table plus a per-row chain of later
 * rows sharing the key. Add collects entries in row order, copying keys that do not stand verbatim
 * in the text into copies_ and flagging their offset with kCopied. Finish builds the table, where
 * each key's first row wins its slot, then links later rows through next_. First and Next are only
 * meaningful after Finish, with the same text.
 */
#include "gamedata/KeyIndex.h"

#include <functional>

namespace wz3 {

namespace {

size_t HashOf(std::string_view key) {
    return std::hash<std::string_view>{}(key);
}

}  // namespace

// The high kCopied bit of keyOffset chooses copies_ over the table text; the low bits are the
// offset into whichever it is.
std::string_view KeyIndex::KeyOf(const Slot& slot, std::string_view text) const {
    if (slot.keyOffset & kCopied)
        return {copies_.data() + (slot.keyOffset & ~kCopied), slot.keyLength};
    return text.substr(slot.keyOffset, slot.keyLength);
}

void KeyIndex::Add(uint32_t row, std::string_view key, uint32_t offset) {
    Slot entry{uint32_t(HashOf(key)), row, offset, uint32_t(key.size())};
    if (offset == kNone) {
        entry.keyOffset = uint32_t(copies_.size()) | kCopied;
        copies_ += key;
    }
    entries_.push_back(entry);
}

void KeyIndex::Finish(std::string_view text) {
    size_t capacity = 16;
    while (capacity < entries_.size() * 2) capacity *= 2;
    slots_.assign(capacity, Slot{});
    // Rows arrive increasing, so the last entry's row bounds every row.
    next_.assign(entries_.empty() ? 0 : entries_.back().row + 1, kNone);
    // The last row of each key so far, to chain the next one behind it.
    std::vector<uint32_t> lastOfKey(capacity, kNone);
    const size_t mask = capacity - 1;
    for (const Slot& entry : entries_) {
        const std::string_view key = KeyOf(entry, text);
        for (size_t s = HashOf(key) & mask;; s = (s + 1) & mask) {
            if (slots_[s].row == kNone) {
                slots_[s] = entry;
                lastOfKey[s] = entry.row;
                break;
            }
            // The stored hash is only its low 32 bits, compared before the text.
            if (slots_[s].hash == entry.hash && KeyOf(slots_[s], text) == key) {
                next_[lastOfKey[s]] = entry.row;
                lastOfKey[s] = entry.row;
                break;
            }
        }
    }
    // copies_ is kept because slots still point into it.
    entries_ = {};
    copies_.shrink_to_fit();
}

uint32_t KeyIndex::First(std::string_view key, std::string_view text) const {
    if (slots_.empty()) return kNone;
    const size_t hash = HashOf(key);
    const size_t mask = slots_.size() - 1;
    for (size_t s = hash & mask; slots_[s].row != kNone; s = (s + 1) & mask) {
        const Slot& slot = slots_[s];
        if (slot.hash == uint32_t(hash) && KeyOf(slot, text) == key) return slot.row;
    }
    return kNone;
}

uint32_t KeyIndex::Next(uint32_t row) const {
    return row < next_.size() ? next_[row] : kNone;
}

size_t KeyIndex::MemoryBytes() const {
    return copies_.capacity() + slots_.capacity() * sizeof(Slot) +
           next_.capacity() * sizeof(uint32_t);
}

}  // namespace wz3
