#pragma once

#include <string>
#include <string_view>

namespace wz3 {

// The application reports its own lines (the codec peer, the bridge, the
// store, the imports) in the console's words, for servers and their logs;
// the notice box shows them in the window's. A line the window has no words
// for is shown as it came.
std::string NoticeText(std::string_view programLine);

}  // namespace wz3
