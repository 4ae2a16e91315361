#include "gui/window/WindowRun.h"

#include <QApplication>

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "gui/window/Cwz3Dlg.h"
#include "gui/window/SingleInstance.h"
#include "gui/window/WindowApp.h"
#include "shell/OwnExecutable.h"
#include "shell/app/CrashRestart.h"
#include "shell/app/InstanceLock.h"
#include "shell/app/StopSignals.h"

namespace wz3 {

bool WindowAvailable() {
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return true;
    }
    return false;
}

int RunWindow(const AppOptions& options, int argc, char** argv) {
    if (!WaitOutRepeatedCrashes([](std::string_view text) {
            std::fprintf(stderr, "wz3: %.*s\n", int(text.size()), text.data());
        }))
        return 1;
    // They end the program as a confirmed exit does.
    const sigset_t stopSignals = BlockStopSignals();

    int qtArgc = argc;
    QApplication application(qtArgc, argv);
    // Closing the window asks first; the program ends when the exit is done.
    QApplication::setQuitOnLastWindowClosed(false);

    const std::filesystem::path dataDir = DataDirOf(options);
    std::error_code error;
    std::filesystem::create_directories(dataDir, error);
    if (error) {
        std::fprintf(stderr, "wz3: cannot use the data folder %s: %s\n", dataDir.c_str(),
                     error.message().c_str());
        return 1;
    }

    SingleInstance instance(dataDir);
    switch (instance.Claim()) {
        case SingleInstance::Outcome::Forwarded:
            return 0;
        case SingleInstance::Outcome::Failed:
            std::fprintf(stderr, "wz3: another copy uses the data folder %s\n", dataDir.c_str());
            return 1;
        case SingleInstance::Outcome::First:
            break;
    }

    // Headless mode and the window never share a data folder either.
    InstanceLock folderLock;
    if (std::string why = folderLock.Acquire(dataDir); !why.empty()) {
        std::fprintf(stderr, "wz3: %s\n", why.c_str());
        return 1;
    }

    std::printf("wz3: data folder %s\n", dataDir.c_str());
    std::fflush(stdout);
    WindowApp app(options, dataDir, argc, argv);
    instance.Listen([&app] { app.Window().BringForward(); });

    std::atomic<bool> ending{false};
    std::thread signalWaiter([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        if (ending) return;
        QMetaObject::invokeMethod(
            &app.Window(), [&app] { app.Window().ExitNow(); }, Qt::QueuedConnection);
    });

    // Shown first: the questions of the start (whether to keep an imported
    // login's key) come over the window.
    app.Window().showMaximized();
    app.Start();
    const int code = application.exec();
    ending = true;
    pthread_kill(signalWaiter.native_handle(), SIGTERM);
    signalWaiter.join();
    return code;
}

}  // namespace wz3
