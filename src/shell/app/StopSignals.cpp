#include "shell/app/StopSignals.h"

#include <pthread.h>

#include <initializer_list>

namespace wz3 {

sigset_t BlockStopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&signals, signal);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    // A file size limit (or a disk quota that sends it) fails the write at
    // hand, which the store reports and survives with its old files; the
    // signal's default would end the program with every account.
    ::signal(SIGXFSZ, SIG_IGN);
    return signals;
}

const char* StopSignalName(int signal) {
    switch (signal) {
        case SIGINT:
            return "SIGINT";
        case SIGHUP:
            return "SIGHUP";
        default:
            return "SIGTERM";
    }
}

}  // namespace wz3
