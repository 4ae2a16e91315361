#include "shell/app/CrashRestart.h"

#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <thread>

extern char** environ;

namespace wz3 {

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Everything the handler needs is built at installation: a crashed process
// must not allocate to start its successor.
struct InstalledPlan {
    CrashRestartPlan plan;
    std::vector<char*> argv;
    // The environment of the new copy: ours without kRestartsVariable, then
    // that variable (filled in at the crash), then the end.
    std::vector<std::string> environment;
    std::vector<char*> envp;
    // "WZ3_CRASH_RESTARTS=<the restarts of the window so far>"; the crash
    // adds its own time behind it.
    std::string restartsPrefix;
    char restartsEntry[512] = {};
    std::atomic<bool> saveArmed{true};
};

InstalledPlan* g_plan = nullptr;
// The thread that handles the crash; other threads that crash meanwhile wait
// for the restart.
std::atomic<long> g_handlingThread{0};

void WriteError(const char* text) {
    const ssize_t ignored = ::write(STDERR_FILENO, text, std::strlen(text));
    (void)ignored;
}

int64_t MonotonicMs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Signal-safe: "<prefix><now>" into the plan's entry.
char* RestartsEntry(InstalledPlan& plan) {
    char* out = plan.restartsEntry;
    const size_t room = sizeof plan.restartsEntry - 1;
    size_t length = std::min(plan.restartsPrefix.size(), room);
    std::memcpy(out, plan.restartsPrefix.data(), length);
    char digits[24];
    size_t count = 0;
    for (int64_t now = MonotonicMs(); count == 0 || now > 0; now /= 10)
        digits[count++] = char('0' + now % 10);
    while (count > 0 && length < room) out[length++] = digits[--count];
    out[length] = '\0';
    return out;
}

[[noreturn]] void StartAgain() {
    // The successor must not inherit our sockets (the bridge port, the game
    // connections) nor the data folder's lock.
    if (::syscall(SYS_close_range, 3U, ~0U, 0U) != 0) {
        const long limit = ::sysconf(_SC_OPEN_MAX);
        for (long fd = 3; fd < (limit > 0 ? limit : 1024); ++fd) ::close(int(fd));
    }
    // A signal being handled stays blocked across exec otherwise.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (g_plan && !g_plan->argv.empty()) {
        g_plan->envp[g_plan->envp.size() - 2] = RestartsEntry(*g_plan);
        ::execve(g_plan->plan.executable.c_str(), g_plan->argv.data(), g_plan->envp.data());
    }
    WriteError("wz3: the program could not be started again\n");
    ::_exit(1);
}

void OnSaveTimeout(int) {
    WriteError("wz3: saving after the crash did not finish; starting again without it\n");
    StartAgain();
}

[[noreturn]] void HandleCrash(const char* what) {
    const long self = ::syscall(SYS_gettid);
    long expected = 0;
    if (!g_handlingThread.compare_exchange_strong(expected, self)) {
        // The save itself crashed: start again without it.
        if (expected == self) StartAgain();
        for (;;) ::pause();
    }
    WriteError("wz3: ");
    WriteError(what);
    WriteError(": saving the accounts and starting again\n");

    struct sigaction timeout {};
    timeout.sa_handler = OnSaveTimeout;
    ::sigaction(SIGALRM, &timeout, nullptr);
    sigset_t alarmOnly;
    sigemptyset(&alarmOnly);
    sigaddset(&alarmOnly, SIGALRM);
    ::pthread_sigmask(SIG_UNBLOCK, &alarmOnly, nullptr);
    if (g_plan && g_plan->saveArmed && g_plan->plan.save) {
        ::alarm(g_plan->plan.saveSeconds);
        try {
            g_plan->plan.save();
        } catch (...) {
        }
        ::alarm(0);
    }
    StartAgain();
}

void OnFatalSignal(int signal) {
    switch (signal) {
        case SIGSEGV:
            HandleCrash("fatal signal SIGSEGV");
        case SIGBUS:
            HandleCrash("fatal signal SIGBUS");
        case SIGFPE:
            HandleCrash("fatal signal SIGFPE");
        case SIGILL:
            HandleCrash("fatal signal SIGILL");
        default:
            HandleCrash("fatal signal SIGABRT");
    }
}

[[noreturn]] void OnTerminate() {
    HandleCrash("unhandled exception");
}

// The restarts of `history` that fall within the window before `nowMs`.
std::vector<int64_t> RecentRestarts(std::string_view history, int64_t nowMs) {
    std::vector<int64_t> recent;
    while (!history.empty()) {
        const size_t comma = history.find(',');
        const std::string_view part = history.substr(0, comma);
        int64_t at = 0;
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), at);
        if (error == std::errc() && end == part.data() + part.size() && at <= nowMs &&
            nowMs - at <= kRestartWindowMs)
            recent.push_back(at);
        if (comma == std::string_view::npos) break;
        history.remove_prefix(comma + 1);
    }
    return recent;
}

std::string_view RestartHistory() {
    const char* history = std::getenv(kRestartsVariable);
    return history ? history : "";
}

void PrepareEnvironment(InstalledPlan& installed) {
    const std::string name = std::string(kRestartsVariable) + "=";
    for (char** variable = environ; variable && *variable; ++variable) {
        if (std::strncmp(*variable, name.c_str(), name.size()) != 0)
            installed.environment.emplace_back(*variable);
    }
    for (std::string& variable : installed.environment) installed.envp.push_back(variable.data());
    installed.envp.push_back(nullptr);  // kRestartsVariable, at the crash
    installed.envp.push_back(nullptr);

    installed.restartsPrefix = name;
    for (int64_t at : RecentRestarts(RestartHistory(), MonotonicMs()))
        installed.restartsPrefix += std::to_string(at) + ",";
}

}  // namespace

RestartPace PaceRestarts(std::string_view history, int64_t nowMs) {
    RestartPace pace;
    pace.restarts = int(RecentRestarts(history, nowMs).size());
    if (pace.restarts > kMostRestarts) {
        pace.stop = true;
    } else if (pace.restarts >= 2) {
        pace.waitMs = int64_t(1000) << (pace.restarts - 2);
    }
    return pace;
}

bool WaitOutRepeatedCrashes(const std::function<void(std::string_view)>& report) {
    const RestartPace pace = PaceRestarts(RestartHistory(), MonotonicMs());
    const std::string minutes = std::to_string(kRestartWindowMs / 60000);
    if (pace.stop) {
        report("the program crashed " + std::to_string(pace.restarts) + " times within " + minutes +
               " minutes and is not started again; the stored accounts are kept, and the next "
               "start logs in again those that were logged in");
        return false;
    }
    if (pace.waitMs > 0) {
        report("crash number " + std::to_string(pace.restarts) + " within " + minutes +
               " minutes: starting again in " + std::to_string(pace.waitMs / 1000) + " s");
        std::this_thread::sleep_for(std::chrono::milliseconds(pace.waitMs));
    }
    return true;
}

void InstallCrashRestart(CrashRestartPlan plan) {
    auto installed = std::make_unique<InstalledPlan>();
    installed->plan = std::move(plan);
    for (std::string& argument : installed->plan.arguments)
        installed->argv.push_back(argument.data());
    installed->argv.push_back(nullptr);
    PrepareEnvironment(*installed);
    g_plan = installed.release();  // kept for the life of the process

    // The main thread's handler gets a stack of its own, so that running out
    // of stack still ends in a restart.
    constexpr size_t kAltStackSize = 1 << 16;
    static char* const altStack = new char[kAltStackSize];
    stack_t stack{};
    stack.ss_sp = altStack;
    stack.ss_size = kAltStackSize;
    ::sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_handler = OnFatalSignal;
    // A crash inside the save re-enters the handler, which then skips the save.
    action.sa_flags = SA_NODEFER | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : kFatalSignals) ::sigaction(signal, &action, nullptr);
    std::set_terminate(OnTerminate);
}

void DisarmCrashSave() {
    if (g_plan) g_plan->saveArmed = false;
}

}  // namespace wz3
