/*
 * Adapts AppController to the update host interface. Version fields are read and written under
 * versionsMutex_, and some changes also send an update notice. Texts go to a notice, to the shown
 * account's log, to the main log callback or to a report. Restarts are posted to the application
 * loop instead of running in place.
 */
#pragma once

// The application as the web side sees it (AppController's own part, kept
// apart for its two source files).

#include <json/value.h>

#include <cstdio>

#include "resources/UpdateHost.h"
#include "resources/update/ProgramUpdate.h"
#include "resources/versioning/ResourceUpdate.h"
#include "session/settings/AccountDocument.h"
#include "shell/app/AppController.h"

namespace wz3 {

class AppController::WebHost final : public UpdateHost {
  public:
    explicit WebHost(AppController& app) : app_(app) {}

    UpdateVersions Versions() override {
        const StoreVersions v = app_.CurrentVersions();
        return {v.mainMovieVersion, v.dataVersion, v.programVersion, v.codecPeerVersion};
    }
    void SetMainMovieVersion(double version) override {
        {
            std::lock_guard lock(app_.versionsMutex_);
            app_.versions_.mainMovieVersion = version;
        }
        app_.NotifyUpdate("游戏主程序已更新到版本 " + VersionText(version));
    }
    // Unlike the other setters this one sends no notice; nothing is stored until SaveVersions.
    void SetDataVersion(double version) override {
        std::lock_guard lock(app_.versionsMutex_);
        app_.versions_.dataVersion = version;
    }
    void SetCodecPeerVersion(int32_t version) override {
        {
            std::lock_guard lock(app_.versionsMutex_);
            app_.versions_.codecPeerVersion = version;
        }
        app_.NotifyUpdate("解码组件已更新到版本 " + std::to_string(version));
    }
    void SaveVersions() override {
        // An empty result means the versions were saved; any other text is reported.
        const std::string problem = app_.store_.SaveVersions(app_.CurrentVersions());
        if (!problem.empty()) app_.Report(problem);
    }
    std::string FirstAccountPageUrl() override {
        // With no first account, or no string at info.url in its document, the result stays empty.
        const std::shared_ptr<CMainWz3> first = app_.Account(0);
        std::string url;
        if (first) {
            first->WithAccountDocument([&](Json::Value& document) {
                const Json::Value& page = FindPath(document, {"info", "url"});
                if (page.isString()) url = page.asString();
            });
        }
        return url;
    }
    void MessageBox(std::string_view text) override {
        // The boxes of a failed update are also told to a user who is away.
        if (text == kResourceUpdateFailed || text == kHostedLinksFailed ||
            text.starts_with(kResourceLoadFailed))
            app_.NotifyUpdate(std::string(text));
        app_.Notice("", text);
    }
    void MainLog(std::string_view text) override {
        if (text == kResourceDecoded) app_.NotifyUpdate("游戏资源已更新");
        // A negative index means no account is shown. The text then goes to the mainLog callback
        // when one is set, else to Report.
        const int shown = app_.DisplayedIndex();
        const std::shared_ptr<CMainWz3> session =
            shown >= 0 ? app_.Account(size_t(shown)) : nullptr;
        if (session) {
            session->AddLog(text);
        } else if (app_.config_.mainLog) {
            app_.config_.mainLog(text);
        } else {
            app_.Report(text);
        }
    }
    void Report(std::string_view text) override { app_.Report(text); }
    void ShowAnnouncement(std::string_view text) override {
        if (app_.config_.announcement) {
            app_.config_.announcement(text);
        } else {
            // Without an announcement callback the text is still kept, as a report with a prefix.
            app_.Report("announcement: " + std::string(text));
        }
    }
    void ArmResourceTimeout(int64_t ms) override { app_.timers_.Arm(kResourceTimeoutTimer, ms); }
    void KillResourceTimeout() override { app_.timers_.Kill(kResourceTimeoutTimer); }
    bool CodecPeerRunning() override { return app_.peerLoaded_; }
    void RestartProgram() override {
        // Only a pointer to the controller is captured; the restart happens when the loop runs the
        // posted task.
        app_.Post([app = &app_] { app->RequestRestart(ProgramRestart{}); });
    }
    void StartUpdatedProgram(int32_t version) override {
        app_.NotifyUpdate("程序已更新到版本 " + std::to_string(version) + ",正在重新启动");
        ProgramRestart restart;
        restart.updated = true;
        restart.version = version;
        // The restart settings are copied into the task, so they are still there when it runs
        // later.
        app_.Post([app = &app_, restart] { app->RequestRestart(restart); });
    }

  private:
    // "%g" drops trailing zeros: 1.5 gives "1.5", 2.0 gives "2", and 1234567 gives "1.23457e+06".
    static std::string VersionText(double version) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", version);
        return text;
    }

    AppController& app_;
};

}  // namespace wz3
