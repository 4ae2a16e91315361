#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Reading the compact JSON text of one configuration row without building a
// document: the lookups that want one member of one row stay far below a
// microsecond this way.
namespace wz3::rowtext {

// The raw JSON text of the value of member `name` of the object text `row`
// (the last such member when the name repeats, as the JSON reader keeps the
// last one). Nothing when the row has no such member or is not an object.
std::optional<std::string_view> FindMember(std::string_view row, std::string_view name);

// Whether `token` is a JSON string and its text equals `text`.
bool StringEquals(std::string_view token, std::string_view text);

// The text of a JSON string token (quotes included). Invalid escapes end the
// text where they stand.
std::string UnescapeString(std::string_view token);

// A value as the configuration hands it out as text: a string's text, other
// scalars as the JSON library writes them with asString (null gives empty
// text), arrays and objects as their compact JSON text.
std::string ValueAsText(std::string_view token);

// Appends a code point as UTF-8.
void AppendUtf8(std::string& out, uint32_t codePoint);

// JSON white space.
bool IsBlank(char c);
// Index of the first character at or after text[at] that is no white space.
size_t SkipBlanks(std::string_view text, size_t at);
// Index just past the JSON value that starts at text[at], strings and
// brackets matched; npos when it runs beyond the text.
size_t EndOfValue(std::string_view text, size_t at);

// Appends `text` as a JSON string: only quotes, backslashes and control
// characters are escaped, UTF-8 stays as it is.
void AppendQuoted(std::string& out, std::string_view text);

}  // namespace wz3::rowtext
