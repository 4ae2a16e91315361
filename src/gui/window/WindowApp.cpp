#include "gui/window/WindowApp.h"

#include <QApplication>
#include <QFileDialog>

#include "gui/common/MessageBoxes.h"
#include "gui/window/Cwz3Dlg.h"
#include "gui/window/DownloadProgressDialog.h"
#include "gui/window/NameDialog.h"
#include "protocol/Clock.h"
#include "shell/OwnExecutable.h"
#include "shell/app/AppController.h"
#include "shell/app/ConsoleLog.h"
#include "shell/app/ControllerConfig.h"
#include "shell/app/CrashRestart.h"
#include "shell/app/ProgramRestart.h"

namespace wz3 {

// What the application tells its window before and while the window is there.
class WindowApp::Relay final : public CharacterNamePrompt, public RunningMarks {
  public:
    void Attach(Cwz3Dlg* window) { window_ = window; }

    std::optional<std::string> AskCharacterName(uint32_t sessionId,
                                                const std::string& displayName) override {
        Cwz3Dlg* window = window_;
        if (!window) return std::nullopt;
        return window->NamePrompt().AskCharacterName(sessionId, displayName);
    }
    void SetRunningMark(uint32_t sessionId, bool running) override {
        if (Cwz3Dlg* window = window_) window->SetRunningMark(sessionId, running);
    }
    void Notice(std::string_view caption, std::string_view text) {
        if (Cwz3Dlg* window = window_) {
            window->Notice(caption, text);
        } else {
            console_.Notice(caption, text);
        }
    }
    void MainLog(std::string_view text) {
        if (Cwz3Dlg* window = window_) {
            window->AddMainLogLine(text);
        } else {
            console_.ProgramLine(text);
        }
    }
    void Announcement(std::string_view text) {
        if (Cwz3Dlg* window = window_) {
            window->ShowAnnouncement(text);
        } else {
            console_.ProgramLine("announcement: " + std::string(text));
        }
    }
    // The program's own lines go to the notice box and, as in headless
    // mode, to standard output.
    void Report(std::string_view text) {
        console_.ProgramLine(text);
        if (Cwz3Dlg* window = window_) window->Report(text);
    }

  private:
    std::atomic<Cwz3Dlg*> window_{nullptr};
    ConsoleLog console_;
};

WindowApp::WindowApp(const AppOptions& options, std::filesystem::path dataDir, int argc,
                     const char* const* argv, MessageBoxes* messages)
    : options_(options),
      dataDir_(std::move(dataDir)),
      argc_(argc),
      argv_(argv),
      relay_(std::make_unique<Relay>()),
      downloads_(std::make_unique<DownloadProgressDialog>()) {
    AppControllerConfig config = ControllerConfigFromOptions(options_, dataDir_);
    Relay* relay = relay_.get();
    config.downloadView = downloads_.get();
    config.announcement = [relay](std::string_view text) { relay->Announcement(text); };
    config.mainLog = [relay](std::string_view text) { relay->MainLog(text); };
    config.notice = [relay](std::string_view caption, std::string_view text) {
        relay->Notice(caption, text);
    };
    config.report = [relay](std::string_view text) { relay->Report(text); };
    config.namePrompt = relay;
    config.runningMarks = relay;
    controller_ = std::make_unique<AppController>(config);

    CrashRestartPlan plan;
    plan.executable = OwnExecutable();
    plan.arguments = RestartArguments(argc, argv);
    plan.save = [app = controller_.get()] { app->SaveForCrash(); };
    InstallCrashRestart(std::move(plan));

    QtMessageBoxes* qtBoxes = nullptr;
    if (!messages) {
        auto owned = std::make_unique<QtMessageBoxes>();
        qtBoxes = owned.get();
        messages = owned.get();
        ownMessages_ = std::move(owned);
    }
    WindowServices services;
    services.messages = messages;
    services.clock = &SystemClock::Instance();
    services.debugPage = options_.debug;
    // exit() and not quit(): quit() first asks the windows to close, and this
    // one answers a close with the exit question. The status says whether
    // the exit's save wrote the store.
    services.quit = [this] { QCoreApplication::exit(controller_->ExitStatus()); };
    // "登录新帐号" takes a login record file until logins are captured from
    // the browser.
    services.chooseLoginFile = [this] {
        const QString file =
            QFileDialog::getOpenFileName(window_.get(), QStringLiteral("登录新帐号"), QString(),
                                         QStringLiteral("登录信息 (*.json *.txt);;所有文件 (*)"));
        return std::filesystem::path(file.toStdString());
    };
    window_ = std::make_unique<Cwz3Dlg>(*controller_, services);
    if (qtBoxes) qtBoxes->SetParent(window_.get());
    relay_->Attach(window_.get());
    downloads_->SetParentWindow(window_.get());
}

WindowApp::~WindowApp() {
    if (const std::optional<ProgramRestart> restart = controller_->RestartRequested())
        ScheduleProgramRestart(*restart, argc_, argv_);
    // Nothing is saved after the exit's own save.
    DisarmCrashSave();
    relay_->Attach(nullptr);
    window_.reset();
    controller_.reset();
}

void WindowApp::Start() {
    window_->Initialise();
    // A new program on probation is up: its predecessor need not come back.
    ReportStartedHealthy();
    imported_ = window_->ImportStartupLogins(
        options_, [relay = relay_.get()](std::string_view text) { relay->Report(text); });
}

}  // namespace wz3
