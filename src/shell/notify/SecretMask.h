#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace wz3 {

// An address as the log may show it: scheme and host only
// ("https://hooks.example.com/…"). Chat-bot and push services put their
// token in the path or the query, and a user name and password may stand
// before the host; none of it is shown.
std::string MaskedUrl(std::string_view url);

// `text` with every occurrence of each non-empty secret replaced by "***":
// for what a library or a server said back, which may quote the address or
// the user.
std::string MaskSecrets(std::string text, const std::vector<std::string>& secrets);

}  // namespace wz3
