/*
 * Decides whether a fetched page is already UTF-8 by searching its headers and body without regard
 * to case. Any other page is converted from the local code page, and the bytes as they came are
 * the fallback.
 */
#include "resources/http/PageText.h"

#include <algorithm>

#include "protocol/TextCodec.h"

namespace wz3 {

namespace {

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

}  // namespace

size_t FindNoCase(std::string_view text, std::string_view needle, size_t from) {
    if (from > text.size()) return std::string_view::npos;
    const auto it = std::search(text.begin() + from, text.end(), needle.begin(), needle.end(),
                                [](char a, char b) { return Lower(a) == Lower(b); });
    // An empty needle matches at `from`, even when `from` is the end of the text. A non-empty
    // needle that is not found gives npos.
    return it == text.end() && !needle.empty() ? std::string_view::npos : size_t(it - text.begin());
}

bool ContainsNoCase(std::string_view text, std::string_view needle) {
    return FindNoCase(text, needle) != std::string_view::npos;
}

bool PageDeclaresUtf8(std::string_view headers, std::string_view body) {
    return ContainsNoCase(headers, "charset=utf-8") || ContainsNoCase(body, "encoding=\"utf-8\"");
}

std::string PageTextToUtf8(std::string_view headers, std::string body) {
    if (body.empty() || PageDeclaresUtf8(headers, body)) return body;
    std::string converted = AnsiToUtf8(body);
    // An empty conversion of a non-empty body counts as a failure.
    return converted.empty() ? body : converted;
}

}  // namespace wz3
