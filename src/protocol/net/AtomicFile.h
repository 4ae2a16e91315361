#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace wz3 {

// Writes a whole file so that a crash or a full disk never leaves it cut
// short: the bytes go to a temporary file beside it, are flushed to the disk
// and then renamed over the old file. Returns an empty text on success, else
// why it failed (the old file is then untouched).
std::string WriteFileAtomically(const std::filesystem::path& file, std::span<const uint8_t> bytes);

}  // namespace wz3
