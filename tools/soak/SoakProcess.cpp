/*
 * Runs and watches the soak's child programs on POSIX. Start spawns one with its output appended
 * to a file, and Running reaps it without blocking and records its status. Wait and Stop poll
 * Running. Once status_ holds a value the process counts as ended and Signal sends nothing to its
 * pid. NewLines tails a log file by byte offset, and ChildrenNamed walks /proc to find a process's
 * children by program name.
 */
#include "SoakProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace wz3::soak {

SoakProcess::~SoakProcess() {
    Stop(2000);
}

std::string SoakProcess::Start(const std::vector<std::string>& argv,
                               const std::filesystem::path& output) {
    // Append mode lets a program restarted with the same file keep adding to it; O_CLOEXEC keeps
    // this descriptor out of the child except through the dup2 onto its stdout and stderr.
    const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return "cannot open " + output.string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fd, STDERR_FILENO);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn takes args[0] as a path and does not search PATH.
    const int error = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fd);
    if (error != 0) return "cannot start " + argv[0];
    pid_ = pid;
    status_.reset();
    return "";
}

bool SoakProcess::Running() {
    if (pid_ <= 0 || status_) return false;
    int status = 0;
    // Any result but the pid itself counts as still running.
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return true;
    // A child killed by a signal gives 128 plus its number, so SIGKILL (9) gives 137.
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
}

bool SoakProcess::Signal(int signal) const {
    return pid_ > 0 && !status_ && ::kill(pid_, signal) == 0;
}

std::optional<int> SoakProcess::Wait(int timeoutMs) {
    // Polls every 20 ms; a timeout of 0 still checks once before giving up.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Running()) {
        if (std::chrono::steady_clock::now() >= end) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return status_;
}

void SoakProcess::Stop(int graceMs) {
    if (!Running()) return;
    Signal(SIGTERM);
    // Wait gives a value once the process ended within the grace time, and then no SIGKILL
    // follows.
    if (Wait(graceMs)) return;
    Signal(SIGKILL);
    Wait(5000);
}

std::vector<std::string> NewLines(const std::filesystem::path& file, uintmax_t& offset) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    if (!in) return lines;
    in.seekg(std::streamoff(offset));
    std::string line;
    while (std::getline(in, line)) {
        if (in.eof()) break;  // no line break yet: the rest of it comes later
        // Each whole line advances offset by its length plus its newline: a line "ready" moves it
        // by 6.
        offset += line.size() + 1;
        lines.push_back(line);
    }
    return lines;
}

std::vector<pid_t> ChildrenNamed(pid_t parent, const std::string& name) {
    std::vector<pid_t> found;
    std::error_code error;
    const std::filesystem::path tasks = "/proc/" + std::to_string(parent) + "/task";
    // The error_code form gives an empty walk when the parent has no /proc entry; the children of
    // each of its threads are read.
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream children(task.path() / "children");
        pid_t child;
        while (children >> child) {
            std::ifstream comm("/proc/" + std::to_string(child) + "/comm");
            std::string program;
            std::getline(comm, program);
            if (program == name) found.push_back(child);
        }
    }
    return found;
}

}  // namespace wz3::soak
