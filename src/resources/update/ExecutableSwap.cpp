/*
 * Swaps the program file for new bytes while keeping the previous program as old.o beside it, and
 * puts old.o back on request. Errors come back as text, and an empty text means success.
 */
#include "resources/update/ExecutableSwap.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "protocol/AtomicFile.h"
#include "protocol/FileRead.h"
#include "resources/Bytes.h"

namespace wz3 {

namespace {

const AtomicWriteOptions kProgram{.ownerOnly = false, .executable = true};

std::string KeepCopy(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::string bytes;
    if (!ReadWholeFile(from, bytes)) return "cannot read " + from.string();
    return WriteFileAtomically(to, bytes, kProgram);
}

}  // namespace

std::filesystem::path PreviousExecutable(const std::filesystem::path& executable) {
    return executable.parent_path() / "old.o";
}

std::string ReplaceExecutable(const std::filesystem::path& executable,
                              std::span<const uint8_t> bytes) {
    const std::filesystem::path previous = PreviousExecutable(executable);
    ::unlink(previous.c_str());
    // link() does not replace an existing name, which is why any old.o is unlinked first. Where no
    // second name can be made, a full copy is written instead, and the program is left untouched
    // if that copy fails too.
    if (::link(executable.c_str(), previous.c_str()) != 0) {
        if (std::string error = KeepCopy(executable, previous); !error.empty()) return error;
    }
    return WriteFileAtomically(executable, BytesText(bytes), kProgram);
}

std::string RestoreExecutable(const std::filesystem::path& executable) {
    const std::filesystem::path previous = PreviousExecutable(executable);
    // rename replaces the executable's name in one step, so the path names either the new file or
    // the previous one.
    if (::rename(previous.c_str(), executable.c_str()) != 0) {
        return "cannot put " + previous.string() + " back: " + std::strerror(errno);
    }
    return {};
}

}  // namespace wz3
