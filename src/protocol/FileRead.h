#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace wz3 {

enum class FileReadOutcome {
    Read,      // `bytes` holds the whole file
    Missing,   // nothing there (also a link that points nowhere)
    NotAFile,  // a folder, a pipe, a device or a socket: never opened for reading
    TooLarge,  // larger than the limit asked for
    Failed,    // there, but it cannot be read (permissions, I/O error, a link loop)
};

struct FileRead {
    FileReadOutcome outcome = FileReadOutcome::Missing;
    std::string bytes;
    // Why it was not read, naming the file; empty when it was.
    std::string error;
};

// Reads a whole regular file, following symbolic links. A pipe or a device is
// never read (it could block for ever or never end).
FileRead ReadRegularFile(const std::filesystem::path& path, size_t maxBytes = SIZE_MAX);

// The whole content of a regular file; false when it is missing or cannot be read.
bool ReadWholeFile(const std::filesystem::path& path, std::string& bytes);

}  // namespace wz3
