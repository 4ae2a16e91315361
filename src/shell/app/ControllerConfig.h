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

// The program's clock: the machine's, or with --time-scale one clock for the
// whole process that runs that much faster from --time-origin (or from the
// first call). Later calls give the same clock.
Clock& ProgramClock(const AppOptions& options);

}  // namespace wz3
