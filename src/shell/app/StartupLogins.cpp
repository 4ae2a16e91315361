#include "shell/app/StartupLogins.h"

#include <memory>

#include "session/settings/AccountDocument.h"
#include "shell/app/AppController.h"
#include "shell/app/LoginRecordFile.h"

namespace wz3 {

namespace {

// The place of `session` in the account array now (accounts may have moved
// or gone while the peer was awaited), or -1.
int PlaceOf(const AppController& app, const std::shared_ptr<CMainWz3>& session) {
    const std::vector<std::shared_ptr<CMainWz3>> accounts = app.Accounts();
    for (size_t i = 0; i < accounts.size(); ++i) {
        if (accounts[i] == session) return int(i);
    }
    return -1;
}

}  // namespace

std::vector<int> BeginStartupLogins(AppController& app, const AppOptions& options,
                                    const std::function<void(std::string_view)>& report) {
    std::vector<int> places;
    std::vector<std::weak_ptr<CMainWz3>> imported;
    for (const std::filesystem::path& file : options.importLogins) {
        const LoginRecordRead read = ReadLoginRecordFile(file);
        if (!read.error.empty()) {
            report("no login record imported: " + read.error);
            continue;
        }
        const LoginRecordAdded added = app.AddLoginRecord(read.info, options.saveKey);
        Json::Value document;
        document["info"] = read.info;
        report(std::string(added.added ? "imported the new account " : "updated the login of ") +
               AccountTabCaption(document));
        places.push_back(added.index);
        imported.push_back(app.Account(size_t(added.index)));
    }

    auto loggedIn = std::make_shared<bool>(false);
    app.SetPeerConnectedHandler(
        [&app, loginAll = options.loginAll, imported = std::move(imported), loggedIn] {
            // Logins wait for the first peer; a reloaded peer carries on with them.
            if (std::exchange(*loggedIn, true)) return;
            if (loginAll) {
                app.LogInAll();
                return;
            }
            for (const std::weak_ptr<CMainWz3>& account : imported) {
                if (const std::shared_ptr<CMainWz3> session = account.lock())
                    app.LogIn(PlaceOf(app, session));
            }
        });
    return places;
}

}  // namespace wz3
