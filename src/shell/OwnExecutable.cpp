/*
 * Finds the running program's file through the /proc/self/exe link and its folder, falling back to
 * the working folder when that link cannot be read.
 */
#include "shell/OwnExecutable.h"

#include <system_error>

namespace wz3 {

std::string OwnExecutable() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.string();
}

std::filesystem::path ExecutableFolder() {
    const std::string self = OwnExecutable();
    if (self.empty()) {
        std::error_code error;
        return std::filesystem::current_path(error);
    }
    return std::filesystem::path(self).parent_path();
}

}  // namespace wz3
