#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wz3 {

// The rows of one table by the text of one key member, built once at load.
// It answers exactly what a walk from the first row would: the first row
// whose member is a JSON text equal to the id (a number never matches), and
// from there every further such row in table order.
//
// A key is compared where it already stands in the table's text, so that a
// lookup touches little memory besides the row it finds.
class KeyIndex {
  public:
    static constexpr uint32_t kNone = UINT32_MAX;

    explicit KeyIndex(std::string member) : member_(std::move(member)) {}

    const std::string& Member() const { return member_; }

    // Building: rows in increasing order, only those whose member is a text.
    // `offset` is where `key` stands verbatim in the table text, kNone when
    // it does not (the index then keeps a copy).
    void Add(uint32_t row, std::string_view key, uint32_t offset);
    // `text` is the table's text, as the lookups will pass it.
    void Finish(std::string_view text);

    uint32_t First(std::string_view key, std::string_view text) const;
    // The next row after `row` with the same key (`row` one this index gave).
    uint32_t Next(uint32_t row) const;

    size_t MemoryBytes() const;

  private:
    struct Slot {
        uint32_t hash = 0;
        uint32_t row = kNone;  // kNone: a free slot
        uint32_t keyOffset = 0;
        uint32_t keyLength = 0;
    };
    static constexpr uint32_t kCopied = 0x80000000u;  // keyOffset is into copies_

    std::string_view KeyOf(const Slot& slot, std::string_view text) const;

    std::string member_;
    std::string copies_;
    std::vector<Slot> entries_;   // while building, in row order
    std::vector<Slot> slots_;     // open addressing, one slot per distinct key
    std::vector<uint32_t> next_;  // per row: the next row with the same key
};

}  // namespace wz3
