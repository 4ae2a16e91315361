/*
 * Saves a file by writing its bytes to a uniquely named temporary file beside it, syncing and
 * closing that file, then renaming it over the target and syncing the folder so the rename itself
 * survives a crash. Reading back is a single binary read to the end of the file. The first step
 * that fails decides the returned message, and any failure removes the temporary file so the old
 * file stays as it was.
 */
#include "shell/store/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace wz3 {

namespace {

// Joins the step, the path and strerror's text for `error` as "step path: text".
std::string Failure(const char* what, const std::filesystem::path& path, int error) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(error);
}

bool WriteAll(int fd, std::string_view bytes) {
    // Loops because write may take fewer bytes than asked; an interrupted call is retried, and any
    // other error returns false with errno left for the caller.
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(size_t(written));
    }
    return true;
}

// Makes the rename itself durable; a folder that cannot be synced is no
// reason to call the save failed.
void SyncFolder(const std::filesystem::path& folder) {
    // An empty parent, as for a bare file name, means the current folder.
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::string WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    std::string pattern = path.string() + ".tmp-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkostemp replaces the six X's in place, hence the writable NUL-terminated copy; keeping the
    // temporary in the target's folder keeps the rename on one file system.
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return Failure("cannot create a temporary file for", path, errno);
    const std::filesystem::path temporary(name.data());

    int error = 0;
    const char* step = nullptr;
    // errno is saved right after the failing call, before close or unlink can overwrite it.
    if (!WriteAll(fd, bytes))
        error = errno, step = "cannot write";
    else if (::fsync(fd) != 0)
        error = errno, step = "cannot flush";
    // The descriptor is closed on every path; a close error is reported only when nothing earlier
    // failed.
    if (::close(fd) != 0 && !step) error = errno, step = "cannot close";
    if (!step && ::rename(temporary.c_str(), path.c_str()) != 0)
        error = errno, step = "cannot rename into place";
    if (step) {
        ::unlink(temporary.c_str());
        return Failure(step, path, error);
    }
    SyncFolder(path.parent_path());
    return {};
}

bool ReadWholeFile(const std::filesystem::path& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // An empty file gives true with empty bytes; bad() separates a read error from the normal end
    // of file.
    return !in.bad();
}

}  // namespace wz3
