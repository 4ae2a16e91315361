#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wz3 {

// The rows of one table by the text of one key member, built once at load.
// It answers exactly what a walk from the first row would: the first row
// whose member is a JSON text equal to the id (a number never matches), and
// from there every further such row in table order.
class KeyIndex {
  public:
    static constexpr uint32_t kNone = UINT32_MAX;

    explicit KeyIndex(std::string member) : member_(std::move(member)) {}

    const std::string& Member() const { return member_; }

    // Building: rows in increasing order, only those whose member is a text.
    void Add(uint32_t row, std::string_view key);
    void Finish();

    uint32_t First(std::string_view key) const;
    // The next row after `row` (a row this index gave) with the same key.
    uint32_t Next(uint32_t row) const;

    size_t MemoryBytes() const;

  private:
    struct Entry {
        uint32_t row;
        uint32_t keyOffset;
        uint32_t keyLength;
        uint32_t next;  // entry index of the next row with the same key
    };

    std::string_view KeyOf(const Entry& e) const {
        return {keys_.data() + e.keyOffset, e.keyLength};
    }
    size_t EntryOfRow(uint32_t row) const;

    std::string member_;
    std::string keys_;
    std::vector<Entry> entries_;
    // Open addressing: entry index + 1 of the first row of each key, 0 = free.
    std::vector<uint32_t> slots_;
};

}  // namespace wz3
