#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/ChildProcess.h"

namespace wz3 {

// Starts the codec peer as a child process and keeps it there: it is started
// once the bridge listens, started again whenever the bridge reports the peer
// lost, and ended with the program. An empty command means that an outside
// peer will connect by itself, so nothing is started.
class CodecPeerLauncher {
  public:
    // The command is a program and its arguments; the bridge port is added
    // as the last argument.
    explicit CodecPeerLauncher(std::vector<std::string> command);
    // Ends the peer.
    ~CodecPeerLauncher();

    CodecPeerLauncher(const CodecPeerLauncher&) = delete;
    CodecPeerLauncher& operator=(const CodecPeerLauncher&) = delete;

    // wz3-codec beside the running executable.
    static std::vector<std::string> DefaultCommand();
    // Splits a command setting into program and arguments: white space
    // separates, double or single quotes keep spaces, a backslash takes the
    // next character as it is. No shell ever reads it.
    static std::vector<std::string> SplitCommand(std::string_view text);

    // Starts the peer for the bridge at `port`. Empty text when the peer runs
    // (or an outside peer is expected), else why it could not start.
    std::string Start(uint16_t port);
    // The bridge lost the peer: ends the old process if it still runs and
    // starts a new one for the same port.
    std::string Restart();
    // Ends the peer; nothing is restarted until the next Start.
    void Stop();

    bool outsidePeer() const { return command_.empty(); }
    // The running peer's process id, or -1.
    pid_t pid() const;
    // How many times a peer process was started.
    int starts() const;
    // How the last peer process ended (its exit status, 128 + the signal that
    // ended it); nothing while it runs or before the first start.
    std::optional<int> ExitStatus();
    // The command as one line, for messages.
    std::string CommandLine() const;

  private:
    std::string StartLocked();

    const std::vector<std::string> command_;
    mutable std::mutex mutex_;
    uint16_t port_ = 0;
    bool wanted_ = false;
    int starts_ = 0;
    ChildProcess child_;
};

}  // namespace wz3
