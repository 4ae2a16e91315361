/*
 * Holds the instance lock as an exclusive non-blocking flock on a file in the data folder, kept
 * open in fd_ until destruction.
 */
#include "shell/app/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace wz3 {

InstanceLock::~InstanceLock() {
    if (fd_ >= 0) ::close(fd_);
}

std::string InstanceLock::Acquire(const std::filesystem::path& dataDir) {
    // A second Acquire while held succeeds without reopening.
    if (fd_ >= 0) return {};
    const std::filesystem::path file = dataDir / kFileName;
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return "cannot open " + file.string() + ": " + std::strerror(errno);
    // LOCK_NB makes a held lock fail at once with EWOULDBLOCK.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return "another wz3 runs with the data folder " + dataDir.string();
        return "cannot lock " + file.string() + ": " + std::strerror(error);
    }
    fd_ = fd;
    return {};
}

}  // namespace wz3
