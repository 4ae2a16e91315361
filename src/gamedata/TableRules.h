#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "gamedata/ConfigTables.h"

// The kept tables while the game data text is read, for both ways the fast
// reader takes through it.
namespace wz3 {

// What a kept table needs while its rows are written.
struct TableRules {
    ConfigTable* table = nullptr;
    const std::vector<std::string>* dropped = nullptr;
    std::vector<std::string_view> keyMembers;

    bool Drops(std::string_view member) const {
        return std::find(dropped->begin(), dropped->end(), member) != dropped->end();
    }
};

// The rules of every table the filter keeps, writing into `data`.
std::vector<TableRules> RulesFor(ConfigData& data);

// Writes a row the quick scan leaves to the full reader, with its keys;
// false when the row is refused.
using OddRowWriter =
    std::function<bool(std::string_view rowText, std::vector<ConfigTable::RowKey>& keys)>;

// The rows of a kept table whose array starts at text[at]: plain rows by the
// quick scan, the others through `odd` (without one, such a row ends the
// rows). The index just past the array, or npos.
size_t WriteRows(std::string_view text, size_t at, const TableRules& rules,
                 const OddRowWriter& odd);

}  // namespace wz3
