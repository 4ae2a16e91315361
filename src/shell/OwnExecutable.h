#pragma once

#include <filesystem>
#include <string>

namespace wz3 {

// The running program's own file: what a restart in place executes; empty
// when the system does not say.
std::string OwnExecutable();
// The folder of the running program, where the programs it starts are
// installed beside it; the working folder when the system does not say.
std::filesystem::path ExecutableFolder();

}  // namespace wz3
