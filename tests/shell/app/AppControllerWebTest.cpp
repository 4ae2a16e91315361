// The application with the simulated world's web side: the resource check
// at start, the codec peer waiting for it, timers 7 and 100, and the account
// buttons refused while an update waits for its data.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "gamedata/GameConfig.h"
#include "resources/WebFixture.h"
#include "resources/download/DownloadDialog.h"
#include "resources/versioning/ResourceUpdate.h"
#include "shell/app/AppController.h"
#include "shell/notify/NotifySettings.h"
#include "shell/store/DataFile.h"
#include "support/BuiltPrograms.h"
#include "support/LoopbackSocket.h"
#include "support/WaitUntil.h"
#include "support/WebhookReceiver.h"

using namespace wz3;
using namespace wz3::test;

namespace {

std::string CodecPeer() { return BuiltProgram("wz3-codec"); }

Json::Value LoginRecord() {
    Json::Value info;
    info["username"] = "甲";
    info["server"] = "s1";
    info["flag"] = "k0123456789012345678901234567890";
    info["serverIP"] = "127.0.0.1";
    info["serverPort"] = "1";
    return info;
}

class AppControllerWebTest : public WebFixture {
  protected:
    void TearDown() override {
        app.reset();
        WebFixture::TearDown();
    }

    AppController& Make(std::vector<std::string> codecCommand) {
        AppControllerConfig config;
        config.dataDir = dir;
        config.clock = &clock;
        config.bridge.port = 0;
        config.bridge.fallbackPort = 0;
        config.codecCommand = std::move(codecCommand);
        config.web.gamePage = web->Origin();
        config.downloadStartDelayMs = 0;
        config.http.stallTimeoutMs = 1000;
        config.notice = [this](std::string_view, std::string_view text) {
            std::lock_guard lock(mutex);
            notices.emplace_back(text);
        };
        config.report = [this](std::string_view text) {
            std::lock_guard lock(mutex);
            reports.emplace_back(text);
        };
        app = std::make_unique<AppController>(config);
        return *app;
    }

    void Step(int64_t ms) {
        clock.Advance(ms);
        app->Pump();
    }
    // Runs the application's loop until `done` (other threads do the work).
    bool PumpUntil(const std::function<bool()>& done) {
        return WaitUntil([&] {
            app->Pump();
            return done();
        });
    }
    bool Said(const std::string& text) {
        std::lock_guard lock(mutex);
        for (const auto* list : {&notices, &reports}) {
            for (const std::string& line : *list)
                if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }
    std::string Transcript() {
        std::lock_guard lock(mutex);
        std::string all;
        for (const std::string& line : reports) all += line + "\n";
        for (const std::string& line : notices) all += "box: " + line + "\n";
        return all;
    }
    // The updates told on a webhook the application is given.
    void NotifyUpdates() {
        NotifySettings notify;
        notify.webhook.enabled = true;
        notify.webhook.url = receiver.Url("/hook");
        ASSERT_EQ(SaveNotifySettings(dir, notify), "");
    }
    std::vector<std::string> UpdatesTold() {
        EXPECT_TRUE(app->Notifications().WaitIdle(10000));
        std::vector<std::string> told;
        for (const Json::Value& body : receiver.Bodies())
            if (body["event"] == "update") told.push_back(body["text"].asString());
        return told;
    }
    StoreVersions StoredVersions() {
        StoreVersions versions;
        DecodeVersionFile(Read("ver.o"), versions);
        return versions;
    }

    WebhookReceiver receiver;
    ManualClock clock;
    std::unique_ptr<AppController> app;
    std::mutex mutex;
    std::vector<std::string> notices;
    std::vector<std::string> reports;
};

TEST_F(AppControllerWebTest, TheCodecPeerWaitsForTheFirstCheckThenDecodesTheNewData) {
    // The first try of the data stalls, so the check takes a while.
    Control(R"({"op":"failDownloads","what":"data","mode":"stall"})");
    NotifyUpdates();
    AppController& a = Make({CodecPeer()});
    int connected = 0;
    a.SetPeerConnectedHandler([&] { ++connected; });
    a.Start();
    a.AddLoginRecord(LoginRecord(), false);
    Step(AppController::kCodecPeerFirstLoadMs);
    EXPECT_EQ(a.Launcher().starts(), 0);

    // The check ends; the codec peer starts at the next turn of timer 5.
    ASSERT_TRUE(WaitUntil([&] { return a.Resources().ResourceCheckDone(); }, 20000));
    EXPECT_TRUE(a.ResourceUpdatePending());
    Step(AppController::kCodecPeerFirstLoadMs);
    EXPECT_EQ(a.Launcher().starts(), 1) << Transcript();
    ASSERT_TRUE(PumpUntil([&] { return a.Bridge()->peerConnected(); }));

    // Nothing logs in while the data is being decoded, and the connected
    // peer's logins wait for it.
    EXPECT_EQ(a.LogInAll(), LoginAllOutcome::Updating);
    EXPECT_FALSE(a.LogIn(0));
    EXPECT_TRUE(Said(std::string(kResourceUpdatePendingNotice)));
    EXPECT_EQ(connected, 0);

    // Timer 7 hands the resource frame to the peer 5 s after it started.
    Step(AppController::kResourceFrameDelayMs);
    ASSERT_TRUE(PumpUntil([&] { return !a.ResourceUpdatePending(); }));
    EXPECT_TRUE(a.Config().Loaded());
    // The shown account's log says so.
    const std::vector<std::string> log = a.Account(0)->LogLines();
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& line) {
                                return line.ends_with(kResourceDecoding) ||
                                       line.ends_with(kResourceDecoded);
                            }),
              2);
    EXPECT_EQ(StoredVersions().dataVersion, 2001.0);
    EXPECT_EQ(StoredVersions().mainMovieVersion, 1001.0);
    EXPECT_EQ(Read("local.o"),
              std::string(web->content().LocalData()->begin(), web->content().LocalData()->end()));
    ASSERT_TRUE(PumpUntil([&] { return connected == 1; }));
    EXPECT_EQ(UpdatesTold(),
              (std::vector<std::string>{"游戏主程序已更新到版本 1001", "游戏资源已更新"}));
}

TEST_F(AppControllerWebTest, DecodingThatNeverComesEndsTheUpdateAfterAMinute) {
    // An outside peer that never connects: the frame is never answered.
    NotifyUpdates();
    AppController& a = Make({});
    a.Start();
    ASSERT_TRUE(WaitUntil([&] { return a.Resources().ResourceCheckDone(); }));
    ASSERT_TRUE(a.ResourceUpdatePending());
    Step(AppController::kCodecPeerFirstLoadMs);
    Step(AppController::kResourceFrameDelayMs);
    EXPECT_EQ(a.Bridge()->queued(), 1u);

    Step(ResourceUpdate::kDecodeTimeoutMs - AppController::kResourceFrameDelayMs -
         AppController::kCodecPeerFirstLoadMs - 1);
    EXPECT_TRUE(a.ResourceUpdatePending());
    Step(1);
    ASSERT_TRUE(PumpUntil([&] { return !a.ResourceUpdatePending(); }));
    // A fresh folder has nothing to go back to: the update failed, and its
    // version counts as installed so that it is not fetched again and again.
    EXPECT_TRUE(Said(std::string(kResourceUpdateFailed)));
    EXPECT_EQ(StoredVersions().dataVersion, 2001.0);
    EXPECT_FALSE(a.Config().Loaded());
    const std::vector<std::string> told = UpdatesTold();
    EXPECT_NE(std::find(told.begin(), told.end(), std::string(kResourceUpdateFailed)), told.end());
}

}  // namespace
