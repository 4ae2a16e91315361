#pragma once

#include <json/value.h>

#include <cstdint>
#include <string_view>

namespace wz3 {

// Numbers that the game data keeps as texts ("level":"30"): leading blanks and
// a sign, then the digits up to the first other character; no digits give 0.
// Beyond the 32-bit range the value stops at its bounds.
int32_t TextToInt(std::string_view text);
// The same for a real number ("1.5"); read the same way whatever the
// process's locale says about decimal points.
double TextToReal(std::string_view text);
// A member that may be a text or a number: texts as above, anything else by
// the lenient integer rule.
int32_t MemberInt(const Json::Value& value);

}  // namespace wz3
