#pragma once

#include <json/value.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Json {
class CharReader;
}

namespace wz3 {

// The lenient integer rule, used wherever an integer is read from JSON: an
// integer is taken unchanged, a real is truncated, a boolean is 0 or 1,
// anything else (text, null, arrays, objects, missing members) is 0. Values
// outside the result's range stop at its bounds.
int32_t AsInt(const Json::Value& v);
int64_t AsInt64(const Json::Value& v);

// How deep the JSON reader nests arrays and objects; deeper text does not
// parse. Every reader of the program's JSON (the fast reader of the game
// data too) takes this one limit, so that what one accepts the others read.
constexpr int kJsonDepthLimit = 1000;

// A JSON reader with the program's settings (the depth limit above); the
// caller includes <json/reader.h> to use it.
std::unique_ptr<Json::CharReader> NewJsonReader();

// Parses JSON text; text that does not parse gives a null value.
Json::Value ParseJson(std::string_view text);

// Compact JSON on one line, non-ASCII text kept as UTF-8 (not \u escapes).
std::string JsonCompact(const Json::Value& v);
// Indented multi-line JSON, non-ASCII text kept as UTF-8 (the message trace).
std::string JsonStyled(const Json::Value& v);

}  // namespace wz3
