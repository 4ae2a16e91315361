/*
 * Runs the application without a window: it paces repeated crashes, makes the data folder, takes
 * its instance lock, builds the controller with console listeners, installs the crash restart and
 * begins the start-up logins. The main loop then pumps the controller and sleeps on a condition
 * variable until the wake handler sets `woken` or the next timer of the program clock falls due. A
 * thread of its own takes the stop signals with sigwait and posts the exit onto the controller's
 * thread. At the end the crash save is disarmed, that thread is released with a SIGTERM, and the
 * controller is destroyed before its exit status is returned.
 */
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

#include "protocol/ScaledClock.h"
#include "session/login/LoginRecord.h"
#include "session/settings/AccountDocument.h"
#include "shell/OwnExecutable.h"
#include "shell/app/AppController.h"
#include "shell/app/ConsoleDownloadView.h"
#include "shell/app/ConsoleLog.h"
#include "shell/app/CrashRestart.h"
#include "shell/app/FixedNamePrompt.h"
#include "shell/app/InstanceLock.h"
#include "shell/app/StartupLogins.h"
#include "shell/app/StopSignals.h"
#include "shell/app/ProgramRestart.h"

namespace wz3 {

namespace {

// Starts from the command-line settings and points log, notices and reports at the console; the
// lambdas capture `console` by reference, so the config must not outlive it.
AppControllerConfig ControllerConfig(const AppOptions& options,
                                     const std::filesystem::path& dataDir, ConsoleLog& console,
                                     FixedNamePrompt* namePrompt, DownloadView* downloads) {
    AppControllerConfig config = ControllerConfigFromOptions(options, dataDir);
    config.logListener = &console;
    config.downloadView = downloads;
    config.namePrompt = namePrompt;
    config.notice = [&console](std::string_view caption, std::string_view text) {
        console.Notice(caption, text);
    };
    config.report = [&console](std::string_view text) { console.ProgramLine(text); };
    // Without a window the console is where a changed reply shows.
    config.protocolChange = [&console](const DriftNotice& notice) {
        console.ProgramLine("protocol change " + notice.code + " (" + notice.account +
                            "): " + notice.description);
    };
    return config;
}

// Accounts whose stored record has no usable login key cannot log in: the
// account log says to log in on the game page and press the window's button;
// here the way is a fresh login record on the command line.
void ExplainMissingKeys(AppController& controller, const std::vector<int>& indexes,
                        ConsoleLog& console) {
    const auto accounts = controller.Accounts();
    for (int index : indexes) {
        // Indexes outside the current account array are skipped.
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
    // Runs before the data folder is touched, so a crash loop ends or waits first.
    if (!WaitOutRepeatedCrashes([&console](std::string_view text) { console.ProgramLine(text); }))
        return 1;
    const std::filesystem::path dataDir = DataDirOf(options);
    std::error_code error;
    // This overload reports through `error` instead of throwing; a folder that already exists is
    // no error.
    std::filesystem::create_directories(dataDir, error);
    if (error) {
        console.ProgramLine("cannot use the data folder " + dataDir.string() + ": " +
                            error.message());
        return 1;
    }

    // The lock lives until RunHeadless returns, so a second copy on the same folder is refused for
    // the whole run.
    InstanceLock lock;
    if (std::string why = lock.Acquire(dataDir); !why.empty()) {
        console.ProgramLine(why);
        return 1;
    }

    // Taken before any thread starts, so threads started later inherit the mask and only the
    // sigwait below receives these signals.
    const sigset_t stopSignals = BlockStopSignals();

    std::mutex loopMutex;
    std::condition_variable loopWake;
    // Guarded by loopMutex; it records a wake that comes while Pump runs, so that wake is not
    // lost.
    bool woken = false;

    std::unique_ptr<FixedNamePrompt> namePrompt;
    // Without a character name the prompt stays null and so does the config's namePrompt.
    if (!options.characterName.empty())
        namePrompt = std::make_unique<FixedNamePrompt>(options.characterName);
    ConsoleDownloadView downloads(console);
    auto controller = std::make_unique<AppController>(
        ControllerConfig(options, dataDir, console, namePrompt.get(), &downloads));
    CrashRestartPlan plan;
    plan.executable = OwnExecutable();
    // With a scaled clock its origin goes into the restart arguments, so the new copy can be given
    // the same origin.
    Clock& clock = ProgramClock(options);
    std::optional<int64_t> timeOrigin;
    if (const auto* scaled = dynamic_cast<const ScaledClock*>(&clock)) {
        timeOrigin = scaled->originWallMs();
        char scale[32];
        std::snprintf(scale, sizeof scale, "%g", scaled->scale());
        console.ProgramLine(std::string("clock ") + scale + " times as fast, from " +
                            std::to_string(*timeOrigin));
    }
    plan.arguments = RestartArguments(argc, argv, timeOrigin);
    // The save holds a raw controller pointer; DisarmCrashSave below runs before the controller is
    // reset.
    plan.save = [app = controller.get()] { app->SaveForCrash(); };
    InstallCrashRestart(std::move(plan));

    // Sets `woken` under the mutex before notifying, so the wait's predicate cannot miss it.
    controller->SetWakeHandler([&] {
        std::lock_guard guard(loopMutex);
        woken = true;
        loopWake.notify_one();
    });
    console.ProgramLine("data folder " + dataDir.string());
    controller->Start();
    // A new program on probation is up: its predecessor need not come back.
    ReportStartedHealthy();
    // The imported accounts are the ones checked for keys, unless loginAll widens the check to
    // every account.
    const std::vector<int> imported = BeginStartupLogins(
        *controller, options, [&console](std::string_view text) { console.ProgramLine(text); });
    std::vector<int> wanted = imported;
    if (options.loginAll) {
        wanted.clear();
        for (int i = 0; i < int(controller->Accounts().size()); ++i) wanted.push_back(i);
    }
    ExplainMissingKeys(*controller, wanted, console);

    std::atomic<bool> ending{false};
    // When `ending` is set, the signal is the loop's own SIGTERM at shutdown and nothing is
    // posted; otherwise the exit runs on the controller's thread.
    std::thread signalWaiter([&, app = controller.get()] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        if (ending) return;
        app->Post([&console, app, signal] {
            console.ProgramLine(std::string(StopSignalName(signal)) +
                                ": disconnecting, saving and ending");
            app->Exit();
        });
    });

    // Each pass pumps once, then waits; a wake during Pump skips the wait, and `woken` is cleared
    // after every pass.
    while (!controller->Ended()) {
        const int64_t next = controller->Pump();
        std::unique_lock guard(loopMutex);
        if (!woken) {
            if (next == AppController::kNoTimer) {
                loopWake.wait(guard, [&] { return woken; });
            } else {
                // Remaining ticks of the program clock; MachineWait gives the real wait, and a
                // timer already due skips waiting.
                const int64_t waitMs = next - clock.TickMs();
                if (waitMs > 0)
                    loopWake.wait_for(guard, MachineWait(clock, waitMs), [&] { return woken; });
            }
        }
        woken = false;
    }

    // A restart the controller asked for is scheduled before teardown.
    if (const std::optional<ProgramRestart> restart = controller->RestartRequested())
        ScheduleProgramRestart(*restart, argc, argv);
    // Nothing is saved after the exit's own save.
    DisarmCrashSave();
    // Set before the signal so the waiter returns instead of posting to a controller about to be
    // destroyed.
    ending = true;
    pthread_kill(signalWaiter.native_handle(), SIGTERM);
    signalWaiter.join();
    // Read before reset, since the controller is gone afterwards.
    const int status = controller->ExitStatus();
    controller.reset();
    console.ProgramLine("ended");
    return status;
}

}  // namespace wz3
