#pragma once

#include <json/value.h>

#include <string>
#include <string_view>

namespace wz3 {

// Appends `v` to `out` as compact JSON, byte for byte what JsonCompact()
// gives, without a string of its own per value: the account store writes a
// thousand documents with full logs straight into one buffer. Comments kept
// from hand-edited text are left out: the library writer puts them on the
// one line, where a "//" comment swallows the rest of the document.
void AppendJsonCompact(std::string& out, const Json::Value& v);

// Appends `value` as a JSON string with its quotes, escaped as the library
// writer escapes with UTF-8 kept: the seven short escapes, other control
// characters as lower-case \u00xx, every other byte as it is.
void AppendJsonQuoted(std::string& out, std::string_view value);

}  // namespace wz3
