#include "shell/app/HeadlessRun.h"

#include "shell/app/ControllerConfig.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <system_error>
#include <thread>

#include "session/login/LoginRecord.h"
#include "session/settings/AccountDocument.h"
#include "shell/app/AppController.h"
#include "shell/app/ConsoleLog.h"
#include "shell/app/CrashRestart.h"
#include "shell/app/FixedNamePrompt.h"
#include "shell/app/InstanceLock.h"
#include "shell/app/LoginRecordFile.h"

namespace wz3 {

namespace {

// SIGINT and SIGTERM end the program through the exit; every thread started
// after this leaves them to the waiting thread.
sigset_t StopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    return signals;
}

AppControllerConfig ControllerConfig(const AppOptions& options,
                                     const std::filesystem::path& dataDir, ConsoleLog& console,
                                     FixedNamePrompt* namePrompt) {
    AppControllerConfig config = ControllerConfigFromOptions(options, dataDir);
    config.logListener = &console;
    config.namePrompt = namePrompt;
    config.notice = [&console](std::string_view caption, std::string_view text) {
        console.Notice(caption, text);
    };
    config.report = [&console](std::string_view text) { console.ProgramLine(text); };
    return config;
}

// The imported accounts, by their place in the account array.
std::vector<int> ImportLogins(const AppOptions& options, AppController& controller,
                              ConsoleLog& console) {
    std::vector<int> imported;
    for (const std::filesystem::path& file : options.importLogins) {
        const LoginRecordRead read = ReadLoginRecordFile(file);
        if (!read.error.empty()) {
            console.ProgramLine("no login record imported: " + read.error);
            continue;
        }
        const LoginRecordAdded added = controller.AddLoginRecord(read.info, options.saveKey);
        Json::Value document;
        document["info"] = read.info;
        console.ProgramLine(
            std::string(added.added ? "imported the new account " : "updated the login of ") +
            AccountTabCaption(document));
        imported.push_back(added.index);
    }
    return imported;
}

// Accounts whose stored record has no usable login key cannot log in: the
// account log says to log in on the game page and press the window's button;
// here the way is a fresh login record on the command line.
void ExplainMissingKeys(AppController& controller, const std::vector<int>& indexes,
                        ConsoleLog& console) {
    const auto accounts = controller.Accounts();
    for (int index : indexes) {
        if (index < 0 || size_t(index) >= accounts.size()) continue;
        std::string caption;
        bool usable = false;
        accounts[size_t(index)]->WithAccountDocument([&](Json::Value& document) {
            caption = AccountTabCaption(document);
            usable = LoginKeyUsable(ReadLoginRecord(document).flag);
        });
        if (usable) continue;
        console.ProgramLine(caption +
                            " has no login key kept: log in on the game page again and start "
                            "wz3 with --import-login FILE of the new login record (add "
                            "--save-key to keep the key for the next start)");
    }
}

}  // namespace

int RunHeadless(const AppOptions& options, int argc, const char* const* argv) {
    ConsoleLog console;
    const std::filesystem::path dataDir = DataDirOf(options);
    std::error_code error;
    std::filesystem::create_directories(dataDir, error);
    if (error) {
        console.ProgramLine("cannot use the data folder " + dataDir.string() + ": " +
                            error.message());
        return 1;
    }

    InstanceLock lock;
    if (std::string why = lock.Acquire(dataDir); !why.empty()) {
        console.ProgramLine(why);
        return 1;
    }

    const sigset_t stopSignals = StopSignals();
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    std::mutex loopMutex;
    std::condition_variable loopWake;
    bool woken = false;

    std::unique_ptr<FixedNamePrompt> namePrompt;
    if (!options.characterName.empty())
        namePrompt = std::make_unique<FixedNamePrompt>(options.characterName);
    auto controller = std::make_unique<AppController>(
        ControllerConfig(options, dataDir, console, namePrompt.get()));
    CrashRestartPlan plan;
    plan.executable = OwnExecutable();
    plan.arguments = RestartArguments(argc, argv);
    plan.save = [app = controller.get()] { app->SaveForCrash(); };
    InstallCrashRestart(std::move(plan));

    controller->SetWakeHandler([&] {
        std::lock_guard guard(loopMutex);
        woken = true;
        loopWake.notify_one();
    });
    console.ProgramLine("data folder " + dataDir.string());
    controller->Start();
    const std::vector<int> imported = ImportLogins(options, *controller, console);

    bool loggedIn = false;
    controller->SetPeerConnectedHandler([&, app = controller.get()] {
        // Logins wait for the first peer; a reloaded peer carries on with them.
        if (std::exchange(loggedIn, true)) return;
        std::vector<int> wanted = imported;
        if (options.loginAll) {
            wanted.clear();
            for (int i = 0; i < int(app->Accounts().size()); ++i) wanted.push_back(i);
        }
        ExplainMissingKeys(*app, wanted, console);
        if (options.loginAll) {
            app->LogInAll();
        } else {
            for (int index : imported) app->LogIn(index);
        }
    });

    std::atomic<bool> ending{false};
    std::thread signalWaiter([&, app = controller.get()] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        if (ending) return;
        app->Post([&console, app, signal] {
            console.ProgramLine(std::string(signal == SIGINT ? "SIGINT" : "SIGTERM") +
                                ": disconnecting, saving and ending");
            app->Exit();
        });
    });

    Clock& clock = SystemClock::Instance();
    while (!controller->Ended()) {
        const int64_t next = controller->Pump();
        std::unique_lock guard(loopMutex);
        if (!woken) {
            if (next == AppController::kNoTimer) {
                loopWake.wait(guard, [&] { return woken; });
            } else {
                const int64_t waitMs = next - clock.TickMs();
                if (waitMs > 0)
                    loopWake.wait_for(guard, std::chrono::milliseconds(waitMs),
                                      [&] { return woken; });
            }
        }
        woken = false;
    }

    // Nothing is saved after the exit's own save.
    DisarmCrashSave();
    ending = true;
    pthread_kill(signalWaiter.native_handle(), SIGTERM);
    signalWaiter.join();
    controller.reset();
    console.ProgramLine("ended");
    return 0;
}

}  // namespace wz3
