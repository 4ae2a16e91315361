#pragma once

#include <json/value.h>

#include <string>

namespace wz3 {

// Appends `v` to `out` as compact JSON, byte for byte what JsonCompact()
// gives, without a string of its own per value: the account store writes a
// thousand documents with full logs straight into one buffer. Comments kept
// from hand-edited text are left out: the library writer puts them on the
// one line, where a "//" comment swallows the rest of the document.
void AppendJsonCompact(std::string& out, const Json::Value& v);

}  // namespace wz3
