#pragma once

#include <sys/types.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace wz3 {

// A program started by this one: the codec peer, or in tests the simulated
// game world. It runs without a shell (the arguments reach it as they are),
// without any of our open descriptors, and with default signal handling.
class ChildProcess {
  public:
    ChildProcess() = default;
    // Ends the child if it still runs (see Terminate).
    ~ChildProcess();

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts argv[0] (a path, or a name looked up on PATH) with the rest as
    // its arguments. With `captureStdout` the child's standard output can be
    // read with ReadLine. Returns an empty text on success, else why not.
    std::string Start(const std::vector<std::string>& argv, bool captureStdout = false);

    // True while the child has not ended (an ended child is reaped here).
    bool Running();
    pid_t pid() const;

    // The next line the child wrote to its standard output (without the line
    // break), or nothing when no whole line comes within the time or the
    // child closed its output.
    std::optional<std::string> ReadLine(int timeoutMs);

    // Waits up to the time for the child to end; its exit status (128 + the
    // signal when a signal ended it), or nothing while it still runs.
    std::optional<int> WaitExit(int timeoutMs);

    // Asks the child to end (SIGTERM), kills it after `graceMs`, reaps it.
    void Terminate(int graceMs = 2000);

  private:
    bool ReapLocked(bool block);
    void CloseOutput();

    mutable std::mutex mutex_;
    pid_t pid_ = -1;
    std::optional<int> exitStatus_;
    int outFd_ = -1;
    std::string outBuffer_;
};

}  // namespace wz3
