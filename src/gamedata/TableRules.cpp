/*
 * Turns the filter's kept tables into write rules and copies each kept table's row array into its
 * ConfigTable. RulesFor pairs each filter table with its mutable table, dropped members and key
 * members. WriteRows then walks one array, trying the quick row scan first and falling back to
 * `odd` for each row the scan leaves.
 */
#include "gamedata/TableRules.h"

#include "gamedata/ConfigFilter.h"
#include "gamedata/RowScan.h"

namespace wz3 {

std::vector<TableRules> RulesFor(ConfigData& data) {
    std::vector<TableRules> rules;
    // One rule is made per filter table, in the filter's order.
    for (const FilterTable& filter : ConfigFilterTables()) {
        TableRules table;
        table.table = data.MutableTable(filter.name);
        table.dropped = &filter.dropped;
        table.keyMembers = IndexedMembers(filter.name);
        rules.push_back(std::move(table));
    }
    return rules;
}

size_t WriteRows(std::string_view text, size_t at, const TableRules& rules,
                 const OddRowWriter& odd) {
    constexpr size_t npos = std::string_view::npos;
    const rowscan::TableMembers members{rules.dropped, &rules.keyMembers};
    std::vector<ConfigTable::RowKey> keys;
    // `at` is the array's '['. An empty array ends at once with no rows written.
    size_t i = rowscan::SkipBlanks(text, at + 1);
    if (i < text.size() && text[i] == ']') return i + 1;
    for (;;) {
        std::string& out = rules.table->TextToAppendTo();
        const size_t start = out.size();
        size_t end = rowscan::WriteRow(text, i, 3, members, out, keys);
        if (end == npos) {
            // The quick scan may have written part of the row before giving up, so the table text
            // is cut back to where the row began.
            out.resize(start);
            if (!odd) return npos;
            end = rowscan::EndOfValue(text, i);
            if (end == npos || !odd(text.substr(i, end - i), keys)) return npos;
        }
        // A row is ended only once it was written by one path or the other.
        rules.table->EndRow(keys);
        i = rowscan::SkipBlanks(text, end);
        if (i < text.size() && text[i] == ']') return i + 1;
        // Anything but ',' or ']' after a row makes the whole array fail.
        if (i >= text.size() || text[i] != ',') return npos;
        i = rowscan::SkipBlanks(text, i + 1);
    }
}

}  // namespace wz3
