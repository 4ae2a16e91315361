#include "shell/app/CrashRestart.h"

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>

namespace wz3 {

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Everything the handler needs is built at installation: a crashed process
// must not allocate to start its successor.
struct InstalledPlan {
    CrashRestartPlan plan;
    std::vector<char*> argv;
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
        ::execv(g_plan->plan.executable.c_str(), g_plan->argv.data());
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

}  // namespace

std::string OwnExecutable() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.string();
}

void InstallCrashRestart(CrashRestartPlan plan) {
    auto installed = std::make_unique<InstalledPlan>();
    installed->plan = std::move(plan);
    for (std::string& argument : installed->plan.arguments)
        installed->argv.push_back(argument.data());
    installed->argv.push_back(nullptr);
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
