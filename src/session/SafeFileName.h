#pragma once

#include <string>
#include <string_view>

namespace wz3 {

// A name that comes from outside (a character name from the server, a server
// name from a login record) made safe to use as one file or folder name: path
// separators and control characters become "_", and "." or ".." become "_",
// so the name can never lead out of the folder it is meant for.
std::string SafeFileName(std::string_view name);

// Replaces every occurrence of `secret` in `text` with "***". Secrets shorter
// than 8 characters are left alone: they cannot be told from ordinary text.
std::string RedactSecret(std::string text, std::string_view secret);

}  // namespace wz3
