#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace wz3 {

struct AtomicWriteOptions {
    // The new file is readable and writable by its owner only (the account
    // store holds login keys); otherwise it gets 0666 less the umask.
    bool ownerOnly = false;
    // The new file is a program: executable, 0777 less the umask (unless
    // owner-only).
    bool executable = false;
    // When the path is a symbolic link, the file it points to is replaced and
    // the link stays a link (a data.o kept on another disk, say).
    bool followSymlink = false;
};

// Replaces the file at `path` with `bytes` so that a crash, a full disk or
// any other failure leaves either the old file or the new one, never a
// truncated one: the bytes go to a temporary file "<name>.tmp-XXXXXX" in the
// same folder, which is flushed to disk, renamed over the old file, and the
// folder is flushed so that the rename itself survives a power cut.
// Returns an empty text on success, otherwise what went wrong (the old file
// is then as it was and no temporary file is left).
std::string WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                                AtomicWriteOptions options = {});

// Removes the temporary files that saves of `path` left when the process was
// killed in the middle (they may hold login keys). With `followSymlink` the
// folder of the link's target is cleaned as well. Call only while no other
// process can be saving the same file. Returns the files removed.
std::vector<std::filesystem::path> RemoveInterruptedSaves(const std::filesystem::path& path,
                                                          bool followSymlink = false);

// Where a symbolic link at `path` finally points (`path` itself when it is no
// link, or when nothing is there yet). Empty, with `error` set, when the
// links cannot be followed (a loop, a folder that cannot be read).
std::filesystem::path FinalTarget(const std::filesystem::path& path, std::string& error);

}  // namespace wz3
