#pragma once

#include <signal.h>

namespace wz3 {

// SIGINT (Ctrl+C), SIGTERM and SIGHUP (the terminal was closed) end the
// program the way its confirmed exit does: the accounts disconnect, the
// store is saved. Blocks them in the calling thread, so that every thread
// started after this leaves them to the one that waits for them, and
// returns the set to wait on. A reader of the output that has gone (a pipe
// closed with the terminal) no longer ends the program either: its writes
// just fail; nor does a file that outgrows the process's size limit.
sigset_t BlockStopSignals();

// "SIGINT", "SIGTERM" or "SIGHUP".
const char* StopSignalName(int signal);

}  // namespace wz3
