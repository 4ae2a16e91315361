/*
 * Stores each kept table as one string of compact row texts, with an offset vector marking row
 * bounds and one KeyIndex per indexed member. Loaders fill a table either with AddRow or by
 * appending to TextToAppendTo and then calling EndRow. Finish trims storage and completes the
 * indexes. Find and FindNext use an index when the member has one and otherwise scan the row
 * texts. ConfigData owns one table per filter entry and maps names to them.
 */
#include "gamedata/ConfigTables.h"

#include <json/reader.h>

#include <algorithm>

#include "gamedata/ConfigFilter.h"
#include "gamedata/RowText.h"
#include "protocol/Json.h"

namespace wz3 {

// rowStart_ begins as {0}, so an empty table has RowCount 0 and row r always spans rowStart_[r] to
// rowStart_[r+1]; indexes follow IndexedMembers order, which the keys given to AddRow and EndRow
// must match.
ConfigTable::ConfigTable(std::string name) : name_(std::move(name)), rowStart_{0} {
    for (std::string_view member : IndexedMembers(name_))
        indexes_.emplace_back(std::string(member));
}

std::string_view ConfigTable::RowText(uint32_t row) const {
    // Any out-of-range row, kNone included, gives empty text, which Row turns into an empty
    // object.
    if (row >= RowCount()) return {};
    return std::string_view(text_).substr(rowStart_[row], rowStart_[row + 1] - rowStart_[row]);
}

Json::Value ConfigTable::Row(uint32_t row) const {
    // One reader per thread: session pumps turn rows into values concurrently.
    // The load keeps only rows the reader takes (one depth limit for both
    // readers), so a row never fails here; should one, a lookup still must
    // not throw, on a pump or on the window's thread.
    thread_local const std::unique_ptr<Json::CharReader> reader(NewJsonReader());
    const std::string_view text = RowText(row);
    Json::Value value;
    std::string errors;
    try {
        // A failed parse or a thrown exception yields an object with no members rather than null,
        // so callers can still ask it for members.
        if (!text.empty() && reader->parse(text.data(), text.data() + text.size(), &value, &errors))
            return value;
    } catch (const std::exception&) {
    }
    return Json::Value(Json::objectValue);
}

const KeyIndex* ConfigTable::IndexOf(std::string_view member) const {
    for (const KeyIndex& index : indexes_)
        if (index.Member() == member) return &index;
    return nullptr;
}

uint32_t ConfigTable::Find(std::string_view member, std::string_view id) const {
    if (const KeyIndex* index = IndexOf(member)) return index->First(id, text_);
    return FindNext(member, id, kNone);
}

uint32_t ConfigTable::FindNext(std::string_view member, std::string_view id, uint32_t row) const {
    // With an index, the following row comes from the index by `row` alone and `id` is not
    // consulted; kNone skips the index and scans from row 0, which is how Find serves unindexed
    // members.
    if (row != kNone)
        if (const KeyIndex* index = IndexOf(member)) return index->Next(row);
    // A member no index covers: walk the rows.
    for (uint32_t r = row == kNone ? 0 : row + 1; r < RowCount(); ++r) {
        auto token = rowtext::FindMember(RowText(r), member);
        if (token && rowtext::StringEquals(*token, id)) return r;
    }
    return kNone;
}

void ConfigTable::AddRow(std::string_view rowText,
                         const std::vector<std::optional<std::string>>& keys) {
    const size_t start = text_.size();
    text_ += rowText;
    // Keys beyond the table's indexes are ignored; missing trailing keys leave those indexes
    // without an entry for this row.
    std::vector<RowKey> found(std::min(keys.size(), indexes_.size()));
    for (size_t i = 0; i < found.size(); ++i) {
        if (!keys[i]) continue;
        // Any place where the key's bytes stand in the row will do to compare
        // against; a key written with escapes has none and is copied.
        const size_t at = keys[i]->empty() ? 0 : rowText.find(*keys[i]);
        found[i] = {true, *keys[i],
                    at == std::string_view::npos ? KeyIndex::kNone : uint32_t(start + at)};
    }
    EndRow(found);
}

void ConfigTable::EndRow(const std::vector<RowKey>& keys) {
    const uint32_t row = RowCount();
    // Closing the row first makes `row` the old count, which is the number the indexes record.
    rowStart_.push_back(uint32_t(text_.size()));
    for (size_t i = 0; i < indexes_.size() && i < keys.size(); ++i)
        if (keys[i].present) indexes_[i].Add(row, keys[i].text, keys[i].offset);
}

void ConfigTable::Clear() {
    text_.clear();
    // assign(1, 0) restores the single leading offset; each index is rebuilt empty under its own
    // member name.
    rowStart_.assign(1, 0);
    for (KeyIndex& index : indexes_) index = KeyIndex(index.Member());
}

void ConfigTable::Finish() {
    text_.shrink_to_fit();
    rowStart_.shrink_to_fit();
    for (KeyIndex& index : indexes_) index.Finish(text_);
}

size_t ConfigTable::MemoryBytes() const {
    // Capacities count reserved bytes, so this can exceed TextBytes even after Finish.
    size_t bytes = sizeof(*this) + text_.capacity() + rowStart_.capacity() * sizeof(uint32_t);
    for (const KeyIndex& index : indexes_) bytes += sizeof(index) + index.MemoryBytes();
    return bytes;
}

ConfigData::ConfigData() {
    const auto& filter = ConfigFilterTables();
    tables_.reserve(filter.size());
    for (const FilterTable& table : filter) tables_.emplace_back(table.name);
    // byName_ holds views into the tables' names, so it is filled only after tables_ stops
    // growing; a name listed twice maps to its first table.
    for (size_t i = 0; i < tables_.size(); ++i) byName_.emplace(tables_[i].Name(), i);
}

const ConfigTable* ConfigData::Table(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : &tables_[it->second];
}

ConfigTable* ConfigData::MutableTable(std::string_view name) {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : &tables_[it->second];
}

void ConfigData::Finish() {
    for (ConfigTable& table : tables_) table.Finish();
}

size_t ConfigData::TextBytes() const {
    size_t bytes = 0;
    for (const ConfigTable& table : tables_) bytes += table.TextBytes();
    return bytes;
}

size_t ConfigData::MemoryBytes() const {
    size_t bytes = sizeof(*this);
    for (const ConfigTable& table : tables_) bytes += table.MemoryBytes();
    return bytes;
}

}  // namespace wz3
