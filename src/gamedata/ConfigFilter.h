#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace wz3 {

// The tables the program keeps of the game data and, per table, the row
// members it drops (images, sounds, long descriptions) so that the copy in
// memory stays small. Built into the program as compact JSON text: each member
// is a kept table, its value names the dropped members (values carry no
// meaning).
extern const std::string_view kConfigFilterText;

struct FilterTable {
    std::string name;
    std::vector<std::string> dropped;
};

// The filter's tables in its member order, read from kConfigFilterText once.
const std::vector<FilterTable>& ConfigFilterTables();

// The key members a kept table is indexed by at load: "id" for every table,
// and the other members that lookups search by.
std::vector<std::string_view> IndexedMembers(std::string_view table);

}  // namespace wz3
