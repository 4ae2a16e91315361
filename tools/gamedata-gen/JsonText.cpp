/*
 * Builds JSON by appending straight to the caller's string, with Separate deciding before every
 * key or value whether a comma goes first. first_ marks a container with nothing in it yet, and
 * afterKey_ marks a value that follows its key. Callers only pair each Begin with its End and put
 * a Key before each object member.
 */
#include "gamedata-gen/JsonText.h"

#include <charconv>
#include <cmath>

namespace wz3::datagen {

void JsonText::Separate() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    // A value right after its key takes no comma, while each later element of a container is
    // preceded by one.
    if (!first_) out_ += ',';
    first_ = false;
}

void JsonText::Quoted(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out_ += '"';
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out_ += '\\';
            out_ += c;
        } else if (u < 0x20) {
            out_ += "\\u00";
            out_ += kHex[u >> 4];
            out_ += kHex[u & 15];
        } else {
            out_ += c;
        }
    }
    out_ += '"';
}

JsonText& JsonText::BeginObject() {
    Separate();
    out_ += '{';
    first_ = true;
    return *this;
}

JsonText& JsonText::EndObject() {
    out_ += '}';
    // The closed container is itself a value, so whatever follows it in its parent gets a comma.
    first_ = false;
    return *this;
}

JsonText& JsonText::BeginArray() {
    Separate();
    out_ += '[';
    first_ = true;
    return *this;
}

JsonText& JsonText::EndArray() {
    out_ += ']';
    first_ = false;
    return *this;
}

JsonText& JsonText::Key(std::string_view name) {
    Separate();
    Quoted(name);
    out_ += ':';
    afterKey_ = true;
    return *this;
}

JsonText& JsonText::Text(std::string_view value) {
    Separate();
    Quoted(value);
    return *this;
}

JsonText& JsonText::Int(int64_t value) {
    Separate();
    char buf[24];
    auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    out_.append(buf, end);
    return *this;
}

JsonText& JsonText::Real(double value) {
    Separate();
    // NaN and infinities have no JSON form, so they are written as 0.0.
    if (!std::isfinite(value)) value = 0;
    char buf[32];
    // to_chars gives the shortest text that reads back the same value: 1.0 gives "1", which
    // becomes "1.0" below, while 1e+20 already holds an 'e' and stays as it is.
    auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    std::string_view text(buf, size_t(end - buf));
    out_ += text;
    // Keep the value a real number for a reader that tells the two apart.
    if (text.find_first_of(".e") == std::string_view::npos) out_ += ".0";
    return *this;
}

JsonText& JsonText::Bool(bool value) {
    Separate();
    out_ += value ? "true" : "false";
    return *this;
}

JsonText& JsonText::Null() {
    Separate();
    out_ += "null";
    return *this;
}

}  // namespace wz3::datagen
