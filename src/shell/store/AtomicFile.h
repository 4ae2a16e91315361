#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace wz3 {

// Replaces the file at `path` with `bytes` so that a crash, a full disk or
// any other failure leaves either the old file or the new one, never a
// truncated one: the bytes go to a temporary file in the same folder, which
// is flushed to disk and then renamed over the old file. The new file is
// readable by its owner only (the account store holds login keys).
// Returns an empty text on success, otherwise what went wrong.
std::string WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// The whole content of a file; false when it cannot be opened or read.
bool ReadWholeFile(const std::filesystem::path& path, std::string& bytes);

}  // namespace wz3
