#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "gamedata/ConfigTables.h"
#include "gamedata/RowText.h"

// The quick way through a kept table's rows: one pass over a row's bytes
// that writes its kept members as compact text and checks the dropped ones.
// It takes only plain rows (valid UTF-8 assumed; no surrogate escapes,
// integers it can copy digit for digit, reals, literals, nesting well inside
// the depth limit) and leaves every other row to the full reader, which also
// decides whether the row is JSON at all. Whatever it takes is JSON, and
// written exactly as the full reader would write it.
namespace wz3::rowscan {

// What the scan needs to know of the row's table.
struct TableMembers {
    const std::vector<std::string>* dropped = nullptr;
    const std::vector<std::string_view>* keyMembers = nullptr;
};

// Writes the row that starts at text[at] (an object, at depth `depth`) to
// the end of `out`, with its keys, and gives the index just past it. Nothing
// (npos) when the row is left to the full reader; what it wrote to `out`
// is then to be cut off.
size_t WriteRow(std::string_view text, size_t at, int depth, const TableMembers& members,
                std::string& out, std::vector<ConfigTable::RowKey>& keys);

// Checks the value that starts at text[at] (inside `depth` arrays and
// objects) without writing it: the index just past it, or npos as above.
size_t CheckValue(std::string_view text, size_t at, int depth);

// Index just past the string that starts at text[at] == '"', or npos when it
// holds an escape or a control character (or does not end). The text must
// be valid UTF-8 for the string to be JSON.
size_t EndOfPlainString(std::string_view text, size_t at);

// The same for a string with the escapes the scan reads itself (all but
// surrogates), its text appended to `unescaped` when one is given.
size_t EndOfString(std::string_view text, size_t at, std::string* unescaped);

// EndOfValue finds the extent of a row the scan leaves to the full reader.
using rowtext::EndOfValue;
using rowtext::IsBlank;
using rowtext::SkipBlanks;

}  // namespace wz3::rowscan
