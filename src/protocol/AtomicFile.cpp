/*
 * Saves a file by writing a fresh temporary beside its target, flushing it, renaming it over the
 * target and syncing the folder, so a reader finds the old or the new whole file. With
 * followSymlink the link is kept and the file it finally points to is replaced.
 * RemoveInterruptedSaves deletes leftover temporaries, recognised by the naming that
 * CreateTemporary uses.
 */
#include "protocol/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace wz3 {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTemporaryMark = ".tmp-";
// IsTemporaryOf recognises a temporary only by this mark and this tag length, so both must stay in
// step with CreateTemporary.
constexpr size_t kTemporaryTagLength = 6;
// As many links as the system itself follows before it calls it a loop.
constexpr int kMostLinks = 40;

std::string Failure(std::string_view what, const fs::path& path, int error) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(error);
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A write of zero bytes would loop forever. It is turned into EIO so that the caller's
        // strerror has something to report.
        if (written == 0) {
            errno = EIO;
            return false;
        }
        bytes.remove_prefix(size_t(written));
    }
    return true;
}

// A folder that cannot be synced is no reason to call the save failed: the
// file itself is on the disk.
void SyncFolder(const fs::path& folder) {
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::string RandomTag() {
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    // sizeof counts the closing NUL, so the highest index is 61 and only the 62 letters and digits
    // are drawn.
    std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
    std::string tag(kTemporaryTagLength, 'x');
    for (char& c : tag) c = kLetters[pick(random)];
    return tag;
}

// Creates "<target>.tmp-XXXXXX" that no one else has; -1 with errno set when
// it cannot.
int CreateTemporary(const fs::path& target, const AtomicWriteOptions& options,
                    fs::path& temporary) {
    const mode_t mode = options.ownerOnly ? 0600 : options.executable ? 0777 : 0666;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = target;
        temporary += std::string(kTemporaryMark) + RandomTag();
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        // Only a name collision is retried, up to 100 times. Any other failure returns at once
        // with its errno.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

bool IsTemporaryOf(const std::string& name, const std::string& file) {
    // For "store.json" the name must be "store.json.tmp-" plus exactly six more characters, 21 in
    // all. The tag's characters themselves are not checked.
    return name.size() == file.size() + kTemporaryMark.size() + kTemporaryTagLength &&
           name.compare(0, file.size(), file) == 0 &&
           name.compare(file.size(), kTemporaryMark.size(), kTemporaryMark) == 0;
}

void RemoveTemporariesOf(const fs::path& file, std::vector<fs::path>& removed) {
    const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    const std::string name = file.filename().string();
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        if (!IsTemporaryOf(entry.path().filename().string(), name)) continue;
        std::error_code ignored;
        if (entry.is_regular_file(ignored) && fs::remove(entry.path(), ignored))
            removed.push_back(entry.path());
    }
}

}  // namespace

// Returns the first path in the link chain that is not a link or does not exist yet. On failure it
// returns an empty path and sets error. A relative link is resolved against the link's folder:
// "a/store" pointing to "../b/store" gives "a/../b/store".
fs::path FinalTarget(const fs::path& path, std::string& error) {
    fs::path current = path;
    for (int links = 0;; ++links) {
        struct stat status {};
        if (::lstat(current.c_str(), &status) != 0) {
            if (errno == ENOENT) return current;  // the save makes it
            error = Failure("cannot look at", current, errno);
            return {};
        }
        if (!S_ISLNK(status.st_mode)) return current;
        if (links == kMostLinks) {
            error = Failure("cannot follow the links of", path, ELOOP);
            return {};
        }
        std::error_code ec;
        const fs::path next = fs::read_symlink(current, ec);
        if (ec) {
            error = "cannot follow the link " + current.string() + ": " + ec.message();
            return {};
        }
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
}

std::string WriteFileAtomically(const fs::path& path, std::string_view bytes,
                                AtomicWriteOptions options) {
    fs::path target = path;
    if (options.followSymlink) {
        std::string error;
        target = FinalTarget(path, error);
        if (target.empty()) return error;
    }
    fs::path temporary;
    // The temporary goes beside the final target, so the rename stays within one folder.
    const int fd = CreateTemporary(target, options, temporary);
    if (fd < 0) return Failure("cannot create a temporary file for", target, errno);

    // Only the first failing step is reported, with its errno. The descriptor is closed even after
    // a failed write or flush.
    int error = 0;
    const char* step = nullptr;
    if (!WriteAll(fd, bytes)) {
        error = errno, step = "cannot write";
    } else if (::fsync(fd) != 0) {
        error = errno, step = "cannot flush";
    }
    if (::close(fd) != 0 && !step) error = errno, step = "cannot close";
    if (!step && ::rename(temporary.c_str(), target.c_str()) != 0)
        error = errno, step = "cannot rename into place";
    // On any failure the temporary is removed and the target keeps its old contents.
    if (step) {
        ::unlink(temporary.c_str());
        return Failure(step, target, error);
    }
    SyncFolder(target.parent_path());
    return {};
}

std::vector<fs::path> RemoveInterruptedSaves(const fs::path& path, bool followSymlink) {
    std::vector<fs::path> removed;
    RemoveTemporariesOf(path, removed);
    if (followSymlink) {
        std::string ignored;
        const fs::path target = FinalTarget(path, ignored);
        // The final target's folder is cleaned as well, because saves that follow the link leave
        // their temporaries there.
        if (!target.empty() && target != path) RemoveTemporariesOf(target, removed);
    }
    return removed;
}

}  // namespace wz3
