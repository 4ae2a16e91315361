#pragma once

#include <json/value.h>

#include <string>
#include <string_view>

#include "protocol/Format.h"

namespace wz3 {

// An instance id as the game's request bodies write it ("%2.0f").
std::string HeroIdText(const Json::Value& id);
// An id as text: texts as they are, whole numbers in decimal, anything else empty.
std::string IdOf(const Json::Value& id);
// A JSON string literal of `text`, quotes and escapes included: ids that come
// from the server go into request bodies through it, so a stray quote cannot
// change the body's shape.
std::string JsonString(std::string_view text);
// The number of a JSON value that may be a number or a decimal text.
double NumberOf(const Json::Value& value);
// A member of an object holding something: not null, not false, not 0, and
// not an empty text, array or object.
bool NonEmpty(const Json::Value& value);

}  // namespace wz3
