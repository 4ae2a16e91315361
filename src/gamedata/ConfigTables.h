#pragma once

#include <json/value.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "gamedata/KeyIndex.h"

namespace wz3 {

// One kept table: its rows as compact JSON texts back to back (only the kept
// members), and its key indexes. Lookups turn a row into a JSON value only
// when a caller wants the whole row.
class ConfigTable {
  public:
    static constexpr uint32_t kNone = KeyIndex::kNone;

    explicit ConfigTable(std::string name);

    const std::string& Name() const { return name_; }
    uint32_t RowCount() const { return uint32_t(rowStart_.size() - 1); }
    std::string_view RowText(uint32_t row) const;
    Json::Value Row(uint32_t row) const;

    // The first row whose `member` is a JSON text equal to `id`, or kNone.
    uint32_t Find(std::string_view member, std::string_view id) const;
    // The next row after `row` whose `member` is a JSON text equal to `id`.
    uint32_t FindNext(std::string_view member, std::string_view id, uint32_t row) const;

    // Building, row by row: `keys` holds, per indexed member (in the order of
    // IndexedMembers), the member's text or nothing when it is not a text.
    void AddRow(std::string_view rowText, const std::vector<std::optional<std::string>>& keys);
    // Building in place, which spares a copy of every row: the caller appends
    // the row's compact text to TextToAppendTo(), then ends the row with its
    // keys, each with where it stands verbatim in that text (or kNone).
    struct RowKey {
        bool present = false;  // the member is a text
        std::string_view text;
        uint32_t offset = kNone;
    };
    std::string& TextToAppendTo() { return text_; }
    void EndRow(const std::vector<RowKey>& keys);
    // Forgets the rows added so far (a table named twice keeps the last).
    void Clear();
    void Finish();
    const std::vector<KeyIndex>& Indexes() const { return indexes_; }

    // Bytes of the rows' compact text, and bytes held in memory in all.
    size_t TextBytes() const { return text_.size(); }
    size_t MemoryBytes() const;

  private:
    const KeyIndex* IndexOf(std::string_view member) const;

    std::string name_;
    std::string text_;
    std::vector<uint32_t> rowStart_;  // RowCount() + 1 offsets into text_
    std::vector<KeyIndex> indexes_;
};

// The game configuration: the kept tables in the filter's order.
class ConfigData {
  public:
    ConfigData();
    ConfigData(const ConfigData&) = delete;
    ConfigData& operator=(const ConfigData&) = delete;

    // nullptr for a table the filter does not keep.
    const ConfigTable* Table(std::string_view name) const;
    ConfigTable* MutableTable(std::string_view name);
    const std::vector<ConfigTable>& Tables() const { return tables_; }

    void Finish();
    size_t TextBytes() const;
    size_t MemoryBytes() const;

  private:
    std::vector<ConfigTable> tables_;
    std::unordered_map<std::string_view, size_t> byName_;
};

// Builds the configuration from the game data's JSON text with the fast
// reader. `text` must be followed by at least kConfigTextPadding readable
// bytes. Nothing when the fast reader refuses the text (the caller then asks
// the ordinary JSON reader); `tooDeep` then says whether it was for nesting
// deeper than kJsonDepthLimit, which the ordinary reader refuses as well.
extern const size_t kConfigTextPadding;
std::unique_ptr<ConfigData> BuildConfigFast(std::string_view text, bool* tooDeep = nullptr);

// The same from a parsed document; nothing when the root is not an object.
std::unique_ptr<ConfigData> BuildConfigFromJson(const Json::Value& root);

}  // namespace wz3
