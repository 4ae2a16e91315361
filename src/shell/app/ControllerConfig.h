#pragma once

#include <filesystem>

#include "shell/app/AppController.h"
#include "shell/app/AppOptions.h"

namespace wz3 {

// The controller settings that come from the command line alone (data folder,
// clock, bridge port, codec peer command); the headless loop and the window
// each add their own listeners and notices.
AppControllerConfig ControllerConfigFromOptions(const AppOptions& options,
                                                const std::filesystem::path& dataDir);

}  // namespace wz3
