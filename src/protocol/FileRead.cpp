/*
 * Reads a whole file into memory when it is a regular file no larger than a limit, and sorts each
 * failure into an outcome with a message. ReadRegularFile does the work, and ReadWholeFile keeps
 * only the bytes.
 */
#include "protocol/FileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace wz3 {

namespace fs = std::filesystem;

namespace {

std::string Failure(std::string_view what, const fs::path& path, int error) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(error);
}

}  // namespace

FileRead ReadRegularFile(const fs::path& path, size_t maxBytes) {
    FileRead read;
    // Not blocking: opening a pipe for reading would wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        // Only a missing path counts as Missing; a denied permission or any other open error is
        // Failed.
        read.outcome = error == ENOENT ? FileReadOutcome::Missing : FileReadOutcome::Failed;
        read.error = Failure("cannot open", path, error);
        return read;
    }
    struct stat status {};
    // The checks run fstat on the opened descriptor, so they describe the same file that is then
    // read.
    if (::fstat(fd, &status) != 0) {
        read.outcome = FileReadOutcome::Failed;
        read.error = Failure("cannot look at", path, errno);
    } else if (!S_ISREG(status.st_mode)) {
        read.outcome = FileReadOutcome::NotAFile;
        read.error = path.string() + (S_ISDIR(status.st_mode) ? " is a folder, not a file"
                                                              : " is not a regular file");
    } else if (uint64_t(status.st_size) > maxBytes) {
        read.outcome = FileReadOutcome::TooLarge;
        read.error = path.string() + " is too large (" + std::to_string(status.st_size) +
                     " bytes, at most " + std::to_string(maxBytes) + ")";
    } else {
        read.outcome = FileReadOutcome::Read;
        // Reserving the reported size avoids regrowing the string when the file does not change
        // while it is read.
        read.bytes.reserve(size_t(status.st_size));
        char chunk[65536];
        for (;;) {
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            // A read interrupted by a signal is retried.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                read.outcome = FileReadOutcome::Failed;
                read.error = Failure("cannot read", path, errno);
                // No partial content is returned after a failure.
                read.bytes.clear();
                break;
            }
            if (n == 0) break;
            // A file that grows while it is read still keeps to the limit.
            if (read.bytes.size() + size_t(n) > maxBytes) {
                read.outcome = FileReadOutcome::TooLarge;
                read.error = path.string() + " is too large (more than " +
                             std::to_string(maxBytes) + " bytes)";
                read.bytes.clear();
                break;
            }
            read.bytes.append(chunk, size_t(n));
        }
    }
    ::close(fd);
    return read;
}

bool ReadWholeFile(const fs::path& path, std::string& bytes) {
    FileRead read = ReadRegularFile(path);
    // Any outcome other than Read leaves `bytes` as it was.
    if (read.outcome != FileReadOutcome::Read) return false;
    bytes = std::move(read.bytes);
    return true;
}

}  // namespace wz3
