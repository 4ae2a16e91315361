#pragma once

#include "shell/app/AppOptions.h"

namespace wz3 {

// Whether a window can be shown: a display to show it on, or a Qt platform
// chosen explicitly (the offscreen one for screenshots).
bool WindowAvailable();

// `wz3` with its window: one window per data folder (a second start brings
// the first window forward and ends), the application under the window, the
// login records of --import-login added and logged in, and the crash
// restart. Returns when the confirmed exit has saved the store.
int RunWindow(const AppOptions& options, int argc, char** argv);

}  // namespace wz3
