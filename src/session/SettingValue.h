#pragma once

#include <json/value.h>

namespace wz3 {

// A member of an object without creating it: null when `v` is not an object or
// lacks the member. Reads the document without changing it.
const Json::Value& MemberOf(const Json::Value& v, const char* key);

// A switch setting as the pages store it: true, or any non-zero number; false
// for everything else (null, text, arrays and objects included). Never throws,
// so the log and the pump can read a switch that a broken document holds.
bool SettingOn(const Json::Value& v);

}  // namespace wz3
