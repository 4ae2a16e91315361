#pragma once

#include <json/value.h>

#include <string>
#include <string_view>

#include "gamedata/ConfigTables.h"

// The lookups on loaded tables, for callers that already hold the
// configuration lock (a composite lookup takes it once for all its steps).
// A null `data` (nothing loaded yet) answers like an empty configuration.
namespace wz3::query {

// The value member of the first row whose key member equals `id`, as text.
std::string Text(const ConfigData* data, std::string_view table, std::string_view id,
                 std::string_view keyMember, std::string_view valueMember);
// The first matching row, or the table's first row (null when it has none).
Json::Value RowOrFirst(const ConfigData* data, std::string_view table, std::string_view id,
                       std::string_view keyMember);
// The first matching row, or null when none matches.
Json::Value ExactRow(const ConfigData* data, std::string_view table, std::string_view id,
                     std::string_view keyMember);

// A member of a JSON value, null when the value is not an object (the JSON
// library refuses to index other kinds).
const Json::Value& Member(const Json::Value& value, const char* name);
// An id held in a JSON value as lookups search for it: a text as it is, an
// integer (or an integral real) in decimal, anything else empty.
std::string IdText(const Json::Value& value);

}  // namespace wz3::query
