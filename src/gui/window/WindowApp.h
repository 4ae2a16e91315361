#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "session/login/CharacterNamePrompt.h"
#include "shell/app/AppOptions.h"

namespace wz3 {

class AppController;
class Cwz3Dlg;
class DownloadProgressDialog;
class MessageBoxes;

// The application and its main window put together as `wz3` runs them: the
// application is made first (its sessions ask the window for names and mark
// their running automation through a relay until the window is there), the
// crash restart is armed, the window is initialised, the login records given
// on the command line are added, and they (or all accounts, with
// --login-all) log in once the codec peer is connected.
class WindowApp {
  public:
    // `messages`: the window's message boxes (null: modal Qt boxes).
    WindowApp(const AppOptions& options, std::filesystem::path dataDir, int argc,
              const char* const* argv, MessageBoxes* messages = nullptr);
    ~WindowApp();

    void Start();
    AppController& Controller() { return *controller_; }
    Cwz3Dlg& Window() { return *window_; }
    DownloadProgressDialog& Downloads() { return *downloads_; }
    // The accounts of --import-login, by their place among the accounts.
    const std::vector<int>& Imported() const { return imported_; }

  private:
    class Relay;

    const AppOptions options_;
    const std::filesystem::path dataDir_;
    const int argc_;
    const char* const* argv_;
    std::unique_ptr<Relay> relay_;
    std::unique_ptr<DownloadProgressDialog> downloads_;
    std::unique_ptr<MessageBoxes> ownMessages_;
    std::unique_ptr<AppController> controller_;
    std::unique_ptr<Cwz3Dlg> window_;
    std::vector<int> imported_;
};

}  // namespace wz3
