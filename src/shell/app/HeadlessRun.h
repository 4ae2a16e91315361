#pragma once

#include "shell/app/AppOptions.h"

namespace wz3 {

// `wz3 --headless`: the application without a window. Loads the account
// store of the data folder, imports the login records it was given, starts
// the bridge and the codec peer, logs the accounts in once the peer is
// connected (all of them with --login-all, else the imported ones), prints
// every account's log on standard output, and on SIGINT or SIGTERM
// disconnects, saves the store and ends. Returns the exit code.
int RunHeadless(const AppOptions& options, int argc, const char* const* argv);

}  // namespace wz3
