#include "gamedata/RowScan.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "gamedata/RowText.h"
#include "protocol/Json.h"

namespace wz3::rowscan {

namespace {

constexpr size_t npos = std::string_view::npos;

// Deeper rows are rare; the full reader takes them, and the scan's stack
// stays small.
constexpr int kScanDepth = 64;

// Where `name` stands in `names` (a few names, asked for every member), or
// names.size().
template <typename Names>
size_t IndexOf(const Names& names, std::string_view name) {
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string_view candidate = names[i];
        if (candidate.size() == name.size() && (name.empty() || candidate[0] == name[0]) &&
            candidate == name)
            return i;
    }
    return names.size();
}

// The four hex digits at s[i..i+3], or -1.
int32_t Hex4(std::string_view s, size_t i) {
    if (i + 4 > s.size()) return -1;
    int32_t value = 0;
    for (size_t k = i; k < i + 4; ++k) {
        const char c = s[k];
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0) return -1;
        value = value * 16 + digit;
    }
    return value;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// JSON's number: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
bool IsJsonNumber(std::string_view n, bool& integer) {
    size_t i = 0;
    if (i < n.size() && n[i] == '-') ++i;
    if (i >= n.size() || !IsDigit(n[i])) return false;
    if (n[i++] != '0')
        while (i < n.size() && IsDigit(n[i])) ++i;
    integer = true;
    if (i < n.size() && n[i] == '.') {
        integer = false;
        if (++i >= n.size() || !IsDigit(n[i])) return false;
        while (i < n.size() && IsDigit(n[i])) ++i;
    }
    if (i < n.size() && (n[i] == 'e' || n[i] == 'E')) {
        integer = false;
        if (++i < n.size() && (n[i] == '+' || n[i] == '-')) ++i;
        if (i >= n.size() || !IsDigit(n[i])) return false;
        while (i < n.size() && IsDigit(n[i])) ++i;
    }
    return i == n.size();
}

class Scan {
  public:
    Scan(std::string_view text, std::string* out) : s_(text), out_(out) {}

    // Index just past the value at s_[i], written to out_ when there is one.
    size_t Value(size_t i, int depth) {
        if (i >= s_.size()) return npos;
        switch (s_[i]) {
            case '"':
                return String(i);
            case '{':
                return Object(i, depth + 1);
            case '[':
                return Array(i, depth + 1);
            case 't':
                return Literal(i, "true");
            case 'f':
                return Literal(i, "false");
            case 'n':
                return Literal(i, "null");
            default:
                return Number(i);
        }
    }

    // A text is copied as it stands when it has no escapes; otherwise it
    // is written again with only the escapes JSON requires.
    size_t String(size_t i) {
        const size_t end = EndOfPlainString(s_, i);
        if (end != npos) {
            if (out_) out_->append(s_, i, end - i);
            return end;
        }
        if (!out_) return EndOfString(s_, i, nullptr);
        text_.clear();
        const size_t escapedEnd = EndOfString(s_, i, &text_);
        if (escapedEnd != npos) rowtext::AppendQuoted(*out_, text_);
        return escapedEnd;
    }

  private:
    size_t Object(size_t i, int depth) {
        if (depth >= kScanDepth || depth >= int(kJsonDepthLimit)) return npos;
        if (out_) *out_ += '{';
        i = SkipBlanks(s_, i + 1);
        bool first = true;
        if (i < s_.size() && s_[i] == '}') {
            if (out_) *out_ += '}';
            return i + 1;
        }
        for (;;) {
            if (i >= s_.size() || s_[i] != '"') return npos;
            if (out_ && !first) *out_ += ',';
            first = false;
            i = String(i);
            if (i == npos) return npos;
            if (out_) *out_ += ':';
            i = SkipBlanks(s_, i);
            if (i >= s_.size() || s_[i] != ':') return npos;
            i = Value(SkipBlanks(s_, i + 1), depth);
            if (i == npos) return npos;
            i = SkipBlanks(s_, i);
            if (i >= s_.size()) return npos;
            if (s_[i] == '}') break;
            if (s_[i] != ',') return npos;
            i = SkipBlanks(s_, i + 1);
        }
        if (out_) *out_ += '}';
        return i + 1;
    }

    size_t Array(size_t i, int depth) {
        if (depth >= kScanDepth || depth >= int(kJsonDepthLimit)) return npos;
        if (out_) *out_ += '[';
        i = SkipBlanks(s_, i + 1);
        if (i < s_.size() && s_[i] == ']') {
            if (out_) *out_ += ']';
            return i + 1;
        }
        for (bool first = true;; first = false) {
            if (out_ && !first) *out_ += ',';
            i = Value(i, depth);
            if (i == npos) return npos;
            i = SkipBlanks(s_, i);
            if (i >= s_.size()) return npos;
            if (s_[i] == ']') break;
            if (s_[i] != ',') return npos;
            i = SkipBlanks(s_, i + 1);
        }
        if (out_) *out_ += ']';
        return i + 1;
    }

    size_t Literal(size_t i, std::string_view word) {
        if (s_.substr(i, word.size()) != word) return npos;
        if (out_) *out_ += word;
        return i + word.size();
    }

    // Integers the full reader writes back digit for digit are copied;
    // reals are written with the shortest digits that give the same number.
    // Anything else (-0, integers near or beyond 64 bits, reals too small
    // or too large for a double) is left to the full reader.
    size_t Number(size_t i) {
        size_t end = i;
        while (end < s_.size() && (IsDigit(s_[end]) || s_[end] == '-' || s_[end] == '+' ||
                                   s_[end] == '.' || s_[end] == 'e' || s_[end] == 'E'))
            ++end;
        const std::string_view token = s_.substr(i, end - i);
        bool integer = false;
        if (!IsJsonNumber(token, integer)) return npos;
        if (integer) {
            const size_t digits = token.size() - (token[0] == '-' ? 1 : 0);
            if (digits > 18 || token == "-0") return npos;
            if (out_) *out_ += token;
            return end;
        }
        double value = 0;
        const auto parsed = std::from_chars(token.data(), token.data() + token.size(), value);
        if (parsed.ec != std::errc()) return npos;
        // A zero only when every digit before the exponent is one: a number
        // too small for a double is left to the full reader.
        if (value == 0
                ? token.substr(0, token.find_first_of("eE")).find_first_of("123456789") != npos
                : !std::isnormal(value))
            return npos;
        if (out_) {
            char digits[32];
            const auto written = std::to_chars(digits, digits + sizeof digits, value);
            const std::string_view shortest(digits, size_t(written.ptr - digits));
            *out_ += shortest;
            if (shortest.find_first_of(".eE") == npos) *out_ += ".0";
        }
        return end;
    }

    std::string_view s_;
    std::string* out_;
    std::string text_;  // an escaped text, read back
};

#if !defined(__SSE2__)
// Whether a byte of the eight in `word` is a quote, a backslash or a
// control character: the bytes that end the plain run of a string. Exact
// for the first such byte, which is all the scan asks for.
uint64_t SpecialBytes(uint64_t word) {
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    const auto zeroBytes = [](uint64_t v) { return (v - kOnes) & ~v & kHigh; };
    return zeroBytes(word ^ (kOnes * '"')) | zeroBytes(word ^ (kOnes * '\\')) |
           ((word - kOnes * 0x20) & ~word & kHigh);
}
#endif

}  // namespace

// Index of the first quote, backslash or control character at or after
// s[at], or s.size().
size_t NextSpecial(std::string_view s, size_t at) {
    const unsigned char* const begin = reinterpret_cast<const unsigned char*>(s.data());
#if defined(__SSE2__)
    // Sixteen bytes at a time: most of the game data is text.
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i lastControl = _mm_set1_epi8(0x1f);
    for (; at + 16 <= s.size(); at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin + at));
        const __m128i special = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)),
            _mm_cmpeq_epi8(_mm_min_epu8(bytes, lastControl), bytes));
        if (const int mask = _mm_movemask_epi8(special)) {
            return at + size_t(std::countr_zero(unsigned(mask)));
        }
    }
#else
    if constexpr (std::endian::native == std::endian::little) {
        // Eight bytes at a time: most of the game data is text.
        for (; at + 8 <= s.size(); at += 8) {
            uint64_t word;
            std::memcpy(&word, begin + at, 8);
            if (const uint64_t special = SpecialBytes(word)) {
                return at + size_t(std::countr_zero(special) / 8);
            }
        }
    }
#endif
    while (at < s.size() && begin[at] != '"' && begin[at] != '\\' && begin[at] >= 0x20) ++at;
    return at;
}

size_t EndOfPlainString(std::string_view s, size_t i) {
    const size_t at = NextSpecial(s, i + 1);
    return at < s.size() && s[at] == '"' ? at + 1 : npos;
}

size_t EndOfString(std::string_view s, size_t i, std::string* unescaped) {
    for (size_t at = i + 1;;) {
        const size_t special = NextSpecial(s, at);
        if (special >= s.size()) return npos;
        if (unescaped) unescaped->append(s, at, special - at);
        if (s[special] == '"') return special + 1;
        // A control character, or a backslash at the very end.
        if (s[special] != '\\' || special + 1 >= s.size()) return npos;
        at = special + 2;
        char plain = 0;
        switch (s[special + 1]) {
            case '"':
            case '\\':
            case '/':
                plain = s[special + 1];
                break;
            case 'b':
                plain = '\b';
                break;
            case 'f':
                plain = '\f';
                break;
            case 'n':
                plain = '\n';
                break;
            case 'r':
                plain = '\r';
                break;
            case 't':
                plain = '\t';
                break;
            case 'u': {
                // Surrogates, alone or in pairs, are the full reader's.
                const int32_t codePoint = Hex4(s, special + 2);
                if (codePoint < 0 || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return npos;
                if (unescaped) rowtext::AppendUtf8(*unescaped, uint32_t(codePoint));
                at = special + 6;
                continue;
            }
            default:
                return npos;
        }
        if (unescaped) *unescaped += plain;
    }
}

size_t WriteRow(std::string_view text, size_t at, int depth, const TableMembers& members,
                std::string& out, std::vector<ConfigTable::RowKey>& keys) {
    if (at >= text.size() || text[at] != '{' || depth >= kScanDepth) return npos;
    keys.assign(members.keyMembers->size(), {});
    Scan write(text, &out);
    Scan check(text, nullptr);
    std::string escapedText;
    out += '{';
    bool first = true;
    size_t i = SkipBlanks(text, at + 1);
    if (i < text.size() && text[i] == '}') {
        out += '}';
        return i + 1;
    }
    for (;;) {
        if (i >= text.size() || text[i] != '"') return npos;
        size_t nameEnd = EndOfPlainString(text, i);
        const bool escapedName = nameEnd == npos;
        std::string_view name;
        if (escapedName) {
            escapedText.clear();
            nameEnd = EndOfString(text, i, &escapedText);
            if (nameEnd == npos) return npos;
            name = escapedText;
        } else {
            name = text.substr(i + 1, nameEnd - i - 2);
        }
        const std::string_view quotedName = text.substr(i, nameEnd - i);
        i = SkipBlanks(text, nameEnd);
        if (i >= text.size() || text[i] != ':') return npos;
        i = SkipBlanks(text, i + 1);
        const auto& dropped = *members.dropped;
        if (IndexOf(dropped, name) < dropped.size()) {
            i = check.Value(i, depth);
        } else {
            if (!first) out += ',';
            first = false;
            if (escapedName)
                rowtext::AppendQuoted(out, name);
            else
                out += quotedName;
            out += ':';
            const size_t valueAt = out.size();
            const size_t valueStart = i;
            i = write.Value(i, depth);
            const auto& keyMembers = *members.keyMembers;
            const size_t keyAt = IndexOf(keyMembers, name);
            if (i != npos && keyAt < keyMembers.size()) {
                // The last member of a name counts, as it does for the JSON reader.
                ConfigTable::RowKey& key = keys[keyAt];
                key = {};
                if (text[valueStart] == '"') {
                    // A key with escapes is left to the full reader, which
                    // keeps its text apart.
                    if (EndOfPlainString(text, valueStart) != i) return npos;
                    key = {true, text.substr(valueStart + 1, i - valueStart - 2),
                           uint32_t(valueAt + 1)};
                }
            }
        }
        if (i == npos) return npos;
        i = SkipBlanks(text, i);
        if (i >= text.size()) return npos;
        if (text[i] == '}') break;
        if (text[i] != ',') return npos;
        i = SkipBlanks(text, i + 1);
    }
    out += '}';
    return i + 1;
}

size_t CheckValue(std::string_view text, size_t at, int depth) {
    return Scan(text, nullptr).Value(at, depth);
}

}  // namespace wz3::rowscan
