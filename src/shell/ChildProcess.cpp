/*
 * Starts one child program with posix_spawnp, can read its standard output line by line, and reaps
 * it. One mutex guards the pid, the exit status and the pipe. A finished child must be reaped by
 * Running, WaitExit, Terminate or the next Start before another can be started.
 */
#include "shell/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

extern char** environ;

namespace wz3 {

namespace {

using SteadyClock = std::chrono::steady_clock;

int MsLeft(SteadyClock::time_point end) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - SteadyClock::now());
    // Clamped at zero because poll waits forever on a negative timeout; a deadline already past
    // becomes an immediate check.
    return left.count() > 0 ? int(left.count()) : 0;
}

int StatusOf(int raw) {
    if (WIFEXITED(raw)) return WEXITSTATUS(raw);
    // Example: a child ended by SIGKILL (9) reports 137. Any other status reports -1.
    if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
    return -1;
}

}  // namespace

ChildProcess::~ChildProcess() {
    Terminate();
    CloseOutput();
}

std::string ChildProcess::Start(const std::vector<std::string>& argv, bool captureStdout) {
    std::lock_guard lock(mutex_);
    // A finished child is reaped here, its status is then cleared, and the new start goes ahead.
    if (pid_ > 0 && !ReapLocked(false)) return "a child is still running";
    if (argv.empty() || argv[0].empty()) return "no program to start";
    CloseOutput();
    exitStatus_.reset();

    int out[2] = {-1, -1};
    // O_CLOEXEC keeps both pipe ends out of the child. Descriptor 1 is the only way it reaches the
    // write end, because dup2 clears that flag on the copy.
    if (captureStdout && ::pipe2(out, O_CLOEXEC) != 0) return std::strerror(errno);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (captureStdout) posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // Nothing of ours leaks into the child: not the bridge listener, not the
    // game sockets.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    // The child starts with nothing blocked and these four signals at their default action,
    // whatever this process masks or ignores.
    for (int s : {SIGTERM, SIGINT, SIGPIPE, SIGHUP}) sigaddset(&defaults, s);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int rc = ::posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The parent's write end is closed so that reads see end of file once the child closes its
    // output.
    if (captureStdout) ::close(out[1]);
    if (rc != 0) {
        if (captureStdout) ::close(out[0]);
        // posix_spawnp returns its error number instead of setting errno.
        return argv[0] + ": " + std::strerror(rc);
    }
    pid_ = pid;
    outFd_ = captureStdout ? out[0] : -1;
    return {};
}

bool ChildProcess::ReapLocked(bool block) {
    if (pid_ <= 0) return true;
    int raw = 0;
    pid_t r;
    do {
        r = ::waitpid(pid_, &raw, block ? 0 : WNOHANG);
    } while (r < 0 && errno == EINTR);
    // With WNOHANG, 0 means still running. Any other failure clears the pid without recording a
    // status.
    if (r == 0) return false;
    if (r == pid_) exitStatus_ = StatusOf(raw);
    pid_ = -1;
    return true;
}

bool ChildProcess::Running() {
    std::lock_guard lock(mutex_);
    return !ReapLocked(false);
}

pid_t ChildProcess::pid() const {
    std::lock_guard lock(mutex_);
    return pid_;
}

// The deadline is set before the lock is taken, so waiting for the lock counts against the
// timeout. Other calls block while this one polls.
std::optional<std::string> ChildProcess::ReadLine(int timeoutMs) {
    const auto end = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    std::lock_guard lock(mutex_);
    for (;;) {
        // Bytes after the first line break stay buffered for the next call.
        if (auto nl = outBuffer_.find('\n'); nl != std::string::npos) {
            std::string line = outBuffer_.substr(0, nl);
            outBuffer_.erase(0, nl + 1);
            return line;
        }
        if (outFd_ < 0) return std::nullopt;
        pollfd p{outFd_, POLLIN, 0};
        if (::poll(&p, 1, MsLeft(end)) <= 0) return std::nullopt;
        char chunk[4096];
        const ssize_t n = ::read(outFd_, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        // End of file or an error closes the pipe. Later calls still return buffered whole lines,
        // then nothing.
        if (n <= 0) {
            CloseOutput();
            return std::nullopt;
        }
        outBuffer_.append(chunk, size_t(n));
    }
}

std::optional<int> ChildProcess::WaitExit(int timeoutMs) {
    const auto end = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            // The lock is released between checks, which come every 5 ms; a zero timeout checks
            // once.
            if (ReapLocked(false)) return exitStatus_;
        }
        if (MsLeft(end) == 0) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void ChildProcess::Terminate(int graceMs) {
    pid_t pid;
    {
        std::lock_guard lock(mutex_);
        // The lock is dropped before waiting, because WaitExit takes the same non-recursive mutex.
        if (ReapLocked(false)) return;
        pid = pid_;
    }
    ::kill(pid, SIGTERM);
    if (WaitExit(graceMs)) return;
    std::lock_guard lock(mutex_);
    // Kills only if the same child is still recorded; a reap during the grace time ends it here.
    if (pid_ == pid) {
        ::kill(pid, SIGKILL);
        ReapLocked(true);
    }
}

void ChildProcess::CloseOutput() {
    if (outFd_ >= 0) ::close(outFd_);
    outFd_ = -1;
}

}  // namespace wz3
