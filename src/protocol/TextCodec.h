#pragma once

#include <string>
#include <string_view>

namespace wz3 {

// The program's own text is UTF-8. These two convert at the edges where text
// really arrives in, or must leave as, the GBK code page (a web page that
// declares no UTF-8 charset). An empty or failed conversion gives empty text.
std::string AnsiToUtf8(std::string_view gbk);
std::string Utf8ToAnsi(std::string_view utf8);

}  // namespace wz3
