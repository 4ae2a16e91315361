#include "shell/app/StartupLogins.h"

#include <memory>

#include "protocol/FileRead.h"
#include "resources/http/HttpClient.h"
#include "session/settings/AccountDocument.h"
#include "shell/capture/FramePages.h"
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

// The sources of pages the command line names, in the order of the help.
std::vector<CaptureSource> CaptureSources(const AppController& app, const AppOptions& options,
                                          const std::function<void(std::string_view)>& report) {
    std::vector<CaptureSource> sources;
    if (options.captureBrowser) {
        const uint16_t port = *options.captureBrowser ? *options.captureBrowser : app.BrowserPort();
        sources.push_back(CaptureSource::Browser(port));
    }
    for (const std::string& url : options.captureUrls)
        sources.push_back(CaptureSource::Address(url));
    if (!options.capturePage.empty()) {
        FileRead page = ReadRegularFile(options.capturePage, kLargestSavedPage);
        if (page.outcome != FileReadOutcome::Read) {
            report("no game page read: " + page.error);
        } else {
            sources.push_back(CaptureSource::Pasted(std::move(page.bytes), options.pageUrl));
        }
    }
    return sources;
}

// The logins of the command line's pages become accounts, as the imports.
void CaptureStartupLogins(AppController& app, const AppOptions& options,
                          const std::function<void(std::string_view)>& report,
                          std::vector<int>& places,
                          std::vector<std::weak_ptr<CMainWz3>>& accounts) {
    HttpClient http;
    for (const CaptureSource& source : CaptureSources(app, options, report)) {
        const CaptureOutcome outcome =
            app.AddCapturedLogins(CaptureGameLogins(source, http), options.saveKey, false);
        if (outcome.accounts.empty()) report("login capture: no game page found");
        for (const LoginRecordAdded& added : outcome.accounts) {
            places.push_back(added.index);
            accounts.push_back(app.Account(size_t(added.index)));
        }
    }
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
    CaptureStartupLogins(app, options, report, places, imported);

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
