/*
 * Writes a jsoncpp value as compact JSON straight into a caller's string, recursing through arrays
 * and objects, and quotes both strings and member names with one escaping routine. Integers are
 * printed with to_chars; reals go through the library's own formatting.
 */
#include "protocol/JsonCompactWriter.h"

#include <json/writer.h>

#include <charconv>

namespace wz3 {

namespace {

template <typename Int>
void AppendInteger(std::string& out, Int value) {
    // 24 bytes hold any 64-bit integer in decimal, sign included (at most 20 characters).
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

void AppendValue(std::string& out, const Json::Value& v) {
    switch (v.type()) {
        case Json::nullValue:
            out += "null";
            return;
        case Json::intValue:
            AppendInteger(out, v.asLargestInt());
            return;
        case Json::uintValue:
            AppendInteger(out, v.asLargestUInt());
            return;
        case Json::realValue:
            // Rare in documents; the library's own formatting (17 digits,
            // ".0" kept, non-finite values as it spells them) stays exact.
            out += Json::valueToString(v.asDouble());
            return;
        case Json::stringValue: {
            const char* text = nullptr;
            const char* end = nullptr;
            // When getString returns false nothing is appended, not even the quotes.
            if (v.getString(&text, &end)) AppendJsonQuoted(out, {text, size_t(end - text)});
            return;
        }
        case Json::booleanValue:
            out += v.asBool() ? "true" : "false";
            return;
        case Json::arrayValue: {
            out.push_back('[');
            // The size is read once; indexing a const value never adds elements.
            const Json::ArrayIndex size = v.size();
            for (Json::ArrayIndex i = 0; i < size; ++i) {
                if (i > 0) out.push_back(',');
                AppendValue(out, v[i]);
            }
            out.push_back(']');
            return;
        }
        case Json::objectValue: {
            out.push_back('{');
            bool first = true;
            // Members come in the iterator's order, which for jsoncpp objects is sorted by name.
            for (auto it = v.begin(); it != v.end(); ++it) {
                if (!first) out.push_back(',');
                first = false;
                const char* nameEnd = nullptr;
                const char* name = it.memberName(&nameEnd);
                AppendJsonQuoted(out, {name, size_t(nameEnd - name)});
                out.push_back(':');
                AppendValue(out, *it);
            }
            out.push_back('}');
            return;
        }
    }
}

}  // namespace

// Quotes and escapes as the jsoncpp writer does with UTF-8 kept: the seven
// short escapes, other control characters as lower-case \u00xx, every other
// byte (invalid UTF-8 too) as it is.
void AppendJsonQuoted(std::string& out, std::string_view value) {
    const char* text = value.data();
    const char* end = text + value.size();
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    // `plain` marks the start of the run not yet copied; runs are appended whole, and each escape
    // first flushes the run before it.
    const char* plain = text;
    for (const char* c = text; c != end; ++c) {
        const unsigned char byte = static_cast<unsigned char>(*c);
        // Bytes 0x80 and above pass, so UTF-8 sequences are copied unchanged.
        if (byte >= 0x20 && byte != '"' && byte != '\\') continue;
        out.append(plain, c);
        plain = c + 1;
        switch (byte) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += "\\u00";
                out.push_back(kHex[byte >> 4]);
                out.push_back(kHex[byte & 0xf]);
        }
    }
    // Flushes the run after the last escape, or the whole text when nothing needed one.
    out.append(plain, end);
    out.push_back('"');
}

// Appends only; whatever `out` held before stays in front.
void AppendJsonCompact(std::string& out, const Json::Value& v) {
    AppendValue(out, v);
}

}  // namespace wz3
