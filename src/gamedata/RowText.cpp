/*
 * Reads single members out of a row's compact JSON text by scanning it rather than parsing it into
 * a document. FindMember walks the top-level members with SkipBlanks, EndOfString and EndOfValue
 * to find the raw value text. StringEquals, UnescapeString and ValueAsText then turn that token
 * into plain text. AppendUtf8 and AppendQuoted go the other way, writing code points and quoted
 * strings. The scanners stop at the first token boundary they can see and do not check the
 * grammar, so input that is not JSON can give a wrong extent rather than npos.
 */
#include "gamedata/RowText.h"

#include <cstdint>

#include "protocol/Json.h"

namespace wz3::rowtext {

namespace {

constexpr size_t npos = std::string_view::npos;

// Index just past the string token that starts at s[i] == '"'.
size_t EndOfString(std::string_view s, size_t i) {
    // The escape test skips the character after each backslash, so an escaped quote never ends the
    // string. A backslash that is the last character steps past the end and gives npos.
    for (++i; i < s.size(); ++i) {
        if (s[i] == '\\')
            ++i;
        else if (s[i] == '"')
            return i + 1;
    }
    return npos;
}

}  // namespace

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

size_t SkipBlanks(std::string_view s, size_t i) {
    while (i < s.size() && IsBlank(s[i])) ++i;
    return i;
}

size_t EndOfValue(std::string_view s, size_t i) {
    // Each branch returns an index past the token, or npos when a string or bracket runs off the
    // end.
    if (i >= s.size()) return npos;
    if (s[i] == '"') return EndOfString(s, i);
    if (s[i] == '{' || s[i] == '[') {
        // Braces and brackets share one depth counter and are not paired by kind. Characters
        // inside strings are jumped over, so brackets inside strings do not count. For example, in
        // {"a":[1]} the depth goes 1, 2, 1, 0, and the scan ends just past the final '}'.
        int depth = 0;
        while (i < s.size()) {
            const char c = s[i];
            if (c == '"') {
                i = EndOfString(s, i);
                if (i == npos) return npos;
                continue;
            }
            if (c == '{' || c == '[') {
                ++depth;
            } else if ((c == '}' || c == ']') && --depth == 0) {
                return i + 1;
            }
            ++i;
        }
        return npos;
    }
    while (i < s.size() && s[i] != ',' && s[i] != '}' && s[i] != ']' && !IsBlank(s[i])) ++i;
    return i;
}

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The four hex digits at s[i..i+3], or -1.
int32_t Hex4(std::string_view s, size_t i) {
    if (i + 4 > s.size()) return -1;
    int32_t v = 0;
    for (size_t k = i; k < i + 4; ++k) {
        const int d = HexDigit(s[k]);
        if (d < 0) return -1;
        // For example, "00e9" gives 0, 0, 14, 233.
        v = v * 16 + d;
    }
    return v;
}

bool IsPlainInteger(std::string_view token) {
    size_t i = token.starts_with('-') ? 1 : 0;
    const size_t digits = token.size() - i;
    // At most 18 digits always fits an int64, so the token can be copied as written. Longer
    // integers go through the JSON library.
    if (digits == 0 || digits > 18) return false;
    // A leading zero is plain only for "0" itself. Both "-0" and "01" are left to the JSON
    // library.
    if (token[i] == '0') return digits == 1 && i == 0;
    for (; i < token.size(); ++i)
        if (token[i] < '0' || token[i] > '9') return false;
    return true;
}

}  // namespace

std::optional<std::string_view> FindMember(std::string_view row, std::string_view name) {
    size_t i = SkipBlanks(row, 0);
    if (i >= row.size() || row[i] != '{') return std::nullopt;
    std::optional<std::string_view> found;
    // The loop runs while the next member starts with a quote, so the closing '}' ends it. A later
    // duplicate key overwrites `found`, which keeps the last one.
    for (i = SkipBlanks(row, i + 1); i < row.size() && row[i] == '"';) {
        const size_t keyEnd = EndOfString(row, i);
        // A broken key, colon or value gives nothing, even if the name matched earlier in the row.
        if (keyEnd == npos) return std::nullopt;
        const std::string_view key = row.substr(i, keyEnd - i);
        i = SkipBlanks(row, keyEnd);
        if (i >= row.size() || row[i] != ':') return std::nullopt;
        i = SkipBlanks(row, i + 1);
        const size_t valueEnd = EndOfValue(row, i);
        if (valueEnd == npos) return std::nullopt;
        // The key is compared in its JSON form, so an escaped key still matches its unescaped
        // name.
        if (StringEquals(key, name)) found = row.substr(i, valueEnd - i);
        i = SkipBlanks(row, valueEnd);
        if (i < row.size() && row[i] == ',') i = SkipBlanks(row, i + 1);
    }
    return found;
}

bool StringEquals(std::string_view token, std::string_view text) {
    if (token.size() < 2 || token.front() != '"' || token.back() != '"') return false;
    const std::string_view inner = token.substr(1, token.size() - 2);
    // Without a backslash the raw inner text is the string's text, so no copy is needed.
    if (inner.find('\\') == npos) return inner == text;
    return UnescapeString(token) == text;
}

std::string UnescapeString(std::string_view token) {
    std::string out;
    if (token.size() < 2 || token.front() != '"') return out;
    // Only the opening quote is checked, and the last character is dropped as the closing quote.
    const std::string_view s = token.substr(1, token.size() - 2);
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        // A backslash at the very end stops the text there.
        if (++i >= s.size()) break;
        switch (s[i]) {
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                int32_t cp = Hex4(s, i + 1);
                if (cp < 0) return out;
                // The index now stands on the last hex digit, and the loop's ++i moves past it.
                i += 4;
                // A high surrogate joins the low one that follows it.
                if (cp >= 0xD800 && cp <= 0xDBFF && i + 2 < s.size() && s[i + 1] == '\\' &&
                    s[i + 2] == 'u') {
                    const int32_t low = Hex4(s, i + 3);
                    if (low >= 0xDC00 && low <= 0xDFFF) {
                        // For example, D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200
                        // = 0x1F600, and the pair's second escape of six characters is skipped.
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                        i += 6;
                    }
                }
                AppendUtf8(out, uint32_t(cp));
                break;
            }
            default:
                out += s[i];
                break;  // '"', '\\', '/'
        }
    }
    return out;
}

std::string ValueAsText(std::string_view token) {
    if (token.empty() || token == "null") return {};
    if (token.front() == '"') return UnescapeString(token);
    // Objects, arrays, booleans and short integers are handed out in their compact JSON text.
    if (token.front() == '{' || token.front() == '[' || token == "true" || token == "false" ||
        IsPlainInteger(token))
        return std::string(token);
    // Reals and very large integers: written exactly as the JSON library writes them.
    const Json::Value number = ParseJson(token);
    // A token the library does not read as a number is returned as it stands.
    return number.isNumeric() ? number.asString() : std::string(token);
}

void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        // For example, 0xE9 becomes 0xC3 (0xC0 | 3) and then 0xA9 (0x80 | 0x29).
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

void AppendQuoted(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    size_t plain = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // The cast to unsigned keeps UTF-8 bytes of 0x80 and above on the plain path.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        // The plain bytes since the last escape are copied in one append before the escape is
        // written.
        out.append(text, plain, i - plain);
        plain = i + 1;
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else {
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    out.append(text, plain, npos);
    out += '"';
}

}  // namespace wz3::rowtext
