#pragma once

#include <string>
#include <string_view>

namespace wz3 {

// True when a page says it is UTF-8: its response headers carry
// "charset=utf-8", or its body "encoding="utf-8"" (either in any case).
bool PageDeclaresUtf8(std::string_view headers, std::string_view body);

// A fetched page as the program's own UTF-8 text: a page that says it is
// UTF-8 is kept as it came; any other is read as GBK and converted. A page
// that is not GBK either is kept as it came rather than lost.
std::string PageTextToUtf8(std::string_view headers, std::string body);

// Whether `text` contains `needle`, ASCII letters compared in any case.
bool ContainsNoCase(std::string_view text, std::string_view needle);
// Where `needle` first occurs in `text` from `from` on, in any case; npos
// when it does not.
size_t FindNoCase(std::string_view text, std::string_view needle, size_t from = 0);

}  // namespace wz3
