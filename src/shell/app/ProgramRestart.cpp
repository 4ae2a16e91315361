#include "shell/app/ProgramRestart.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "shell/OwnExecutable.h"
#include "shell/app/AppOptions.h"

extern char** environ;

namespace wz3 {

namespace {

// The descriptor a program on probation reports on, and the version a
// watchdog put back a program for, passed in the environment.
constexpr const char* kHealthVariable = "WZ3_UPDATE_HEALTH_FD";
constexpr const char* kRefusedVariable = "WZ3_UPDATE_REFUSED";
constexpr int kHealthFd = 3;
constexpr char kHealthy[] = "ok";

struct Scheduled {
    ProgramRestart restart;
    std::string executable;
    std::vector<std::string> arguments;
};

std::optional<Scheduled>& Pending() {
    static std::optional<Scheduled> pending;
    return pending;
}

// The environment of this process without `name`, plus `extra` when given.
std::vector<std::string> Environment(const char* name, const std::string& extra) {
    std::vector<std::string> variables;
    const std::string prefix = std::string(name) + "=";
    for (char** v = environ; v && *v; ++v) {
        if (std::strncmp(*v, prefix.c_str(), prefix.size()) != 0) variables.emplace_back(*v);
    }
    if (!extra.empty()) variables.push_back(extra);
    return variables;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

void CloseFrom(unsigned first) {
    if (::syscall(SYS_close_range, first, ~0U, 0U) != 0) {
        const long limit = ::sysconf(_SC_OPEN_MAX);
        for (long fd = first; fd < (limit > 0 ? limit : 1024); ++fd) ::close(int(fd));
    }
}

void UnblockSignals() {
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

// The watchdog, a forked copy of the ending program: only calls that are
// safe after fork() in a program with threads. `program` is the process that
// becomes the new program.
[[noreturn]] void Watch(int healthFd, pid_t program, const char* executable, const char* previous,
                        char* const* argv, char* const* restoredEnv) {
    char answer[sizeof kHealthy] = {};
    size_t got = 0;
    pollfd wait{healthFd, POLLIN, 0};
    while (got < sizeof kHealthy - 1 && ::poll(&wait, 1, kHealthyWithinMs) > 0) {
        const ssize_t n = ::read(healthFd, answer + got, sizeof kHealthy - 1 - got);
        if (n <= 0) break;
        got += size_t(n);
    }
    if (got == sizeof kHealthy - 1 && std::memcmp(answer, kHealthy, got) == 0) {
        ::unlink(previous);
        ::_exit(0);
    }
    ::kill(program, SIGKILL);
    if (::rename(previous, executable) == 0) {
        UnblockSignals();
        ::execve(executable, argv, restoredEnv);
    }
    ::_exit(1);
}

}  // namespace

std::vector<std::string> UpdateRestartArguments(int argc, const char* const* argv) {
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (i > 0 && arg.starts_with("--import-login=")) continue;
        if (i > 0 && arg == "--import-login") {
            ++i;
            continue;
        }
        arguments.emplace_back(argv[i]);
    }
    return arguments;
}

void ScheduleProgramRestart(const ProgramRestart& restart, int argc, const char* const* argv) {
    Scheduled scheduled;
    scheduled.restart = restart;
    scheduled.executable = restart.executable.empty() ? OwnExecutable() : restart.executable;
    scheduled.arguments =
        restart.updated ? UpdateRestartArguments(argc, argv) : RestartArguments(argc, argv);
    Pending() = std::move(scheduled);
}

int FinishWithScheduledRestart(int exitCode) {
    if (!Pending() || Pending()->executable.empty()) return exitCode;
    Scheduled& s = *Pending();
    std::vector<char*> argv = Pointers(s.arguments);
    std::fflush(nullptr);

    if (!s.restart.updated) {
        std::vector<std::string> env = Environment(kHealthVariable, "");
        std::vector<char*> envp = Pointers(env);
        CloseFrom(3);
        UnblockSignals();
        ::execve(s.executable.c_str(), argv.data(), envp.data());
        return exitCode;
    }

    // Everything the watchdog needs is made before the fork.
    const std::string previous =
        (std::filesystem::path(s.executable).parent_path() / "old.o").string();
    std::vector<std::string> restoredEnv = Environment(
        kHealthVariable, std::string(kRefusedVariable) + "=" + std::to_string(s.restart.version));
    std::vector<char*> restoredEnvp = Pointers(restoredEnv);
    std::vector<std::string> probationEnv = Environment(
        kHealthVariable, std::string(kHealthVariable) + "=" + std::to_string(kHealthFd));
    std::vector<char*> probationEnvp = Pointers(probationEnv);

    int health[2];
    if (::pipe(health) != 0) return exitCode;
    const pid_t program = ::getpid();
    const pid_t watchdog = ::fork();
    if (watchdog < 0) return exitCode;
    if (watchdog == 0) {
        // Forked once more, so that the watchdog is nobody's child to reap.
        if (::fork() != 0) ::_exit(0);
        ::close(health[1]);
        const int readFd = ::dup2(health[0], kHealthFd) == kHealthFd ? kHealthFd : health[0];
        CloseFrom(unsigned(readFd) + 1);
        Watch(readFd, program, s.executable.c_str(), previous.c_str(), argv.data(),
              restoredEnvp.data());
    }
    ::waitpid(watchdog, nullptr, 0);
    ::close(health[0]);
    if (health[1] != kHealthFd) {
        ::dup2(health[1], kHealthFd);
        ::close(health[1]);
    }
    CloseFrom(kHealthFd + 1);
    UnblockSignals();
    ::execve(s.executable.c_str(), argv.data(), probationEnvp.data());
    // The new program cannot even be started: the watchdog puts the previous
    // one back as soon as this process is gone.
    ::_exit(1);
}

void ReportStartedHealthy() {
    const char* fd = std::getenv(kHealthVariable);
    if (!fd) return;
    const int healthFd = std::atoi(fd);
    ::unsetenv(kHealthVariable);
    if (healthFd < 3) return;
    const ssize_t ignored = ::write(healthFd, kHealthy, sizeof kHealthy - 1);
    (void)ignored;
    ::close(healthFd);
}

bool OnProbation() {
    return std::getenv(kHealthVariable) != nullptr;
}

std::optional<int32_t> RefusedUpdateVersion() {
    const char* version = std::getenv(kRefusedVariable);
    if (!version) return std::nullopt;
    return int32_t(std::strtol(version, nullptr, 10));
}

}  // namespace wz3
