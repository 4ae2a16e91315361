/*
 * Replaces a file's content in one step: the bytes are written in full to a temp file beside it,
 * synced, closed and renamed over the target. Each failure after the temp file opens unlinks it
 * and returns a message naming the step, the path and the errno text; success returns empty text.
 */
#include "protocol/net/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace wz3 {

namespace {

std::string Failure(const char* what, const std::filesystem::path& path, int error) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(error);
}

}  // namespace

std::string WriteFileAtomically(const std::filesystem::path& file, std::span<const uint8_t> bytes) {
    std::filesystem::path temp = file;
    // Suffixing the process id keeps two processes writing the same file from sharing one temp
    // file.
    temp += ".tmp" + std::to_string(::getpid());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return Failure("cannot create", temp, errno);

    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of zero bytes would loop forever, so it fails as EIO.
            const int error = n < 0 ? errno : EIO;
            ::close(fd);
            ::unlink(temp.c_str());
            return Failure("cannot write", temp, error);
        }
        done += size_t(n);
    }
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return Failure("cannot flush", temp, error);
    }
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        return Failure("cannot close", temp, error);
    }
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        return Failure("cannot replace", file, error);
    }
    return {};
}

}  // namespace wz3
