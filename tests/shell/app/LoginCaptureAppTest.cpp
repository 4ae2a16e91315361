// "登录新帐号" in the application: the pages of the simulated world's web
// side captured off the application's thread, the accounts added or renewed
// on it, logged in, and the resource check started by the first account.

#include <gtest/gtest.h>

#include <mutex>
#include <optional>

#include "resources/WebFixture.h"
#include "shell/app/AppController.h"
#include "support/BuiltPrograms.h"
#include "support/LoopbackSocket.h"
#include "support/WaitUntil.h"

using namespace wz3;
using namespace wz3::test;

namespace {

// The key the simulated game page hands out, expected back as the account's flag.
const std::string kKey = "k0123456789012345678901234567890";

class LoginCaptureApp : public WebFixture {
  protected:
    void SetUp() override {
        WebFixture::SetUp();
        // Game pages give a login only for server s1, carrying kKey and pointing at the local
        // gameServer's port; any other server gets no login.
        web->gamePages().Serve(
            [](const std::string& username, const std::string& server)
                -> std::optional<sim::GamePageLogin> {
                if (server != "s1") return std::nullopt;
                return sim::GamePageLogin{username, server, kKey, "1400000000"};
            },
            "127.0.0.1", gameServer.port());
    }
    void TearDown() override {
        // The controller is reset before the fixture is torn down.
        app.reset();
        WebFixture::TearDown();
    }

    // The application with a connected codec peer and no game page of its
    // own: the resource check takes the first account's page host.
    AppController& StartWithPeer() {
        AppControllerConfig config;
        config.dataDir = dir;
        config.clock = &clock;
        config.bridge.port = 0;
        config.bridge.fallbackPort = 0;
        config.codecCommand = {BuiltProgram("wz3-codec")};
        // Guarded by mutex, which the tests also take before reading notices.
        config.notice = [this](std::string_view, std::string_view text) {
            std::lock_guard lock(mutex);
            notices.emplace_back(text);
        };
        config.report = [](std::string_view) {};
        app = std::make_unique<AppController>(config);
        app->Start();
        // Moves the manual clock past the codec peer's first-load delay, then pumps until the
        // bridge reports the peer connected, waiting up to 20000 ms.
        clock.Advance(AppController::kCodecPeerFirstLoadMs);
        app->Pump();
        EXPECT_TRUE(WaitUntil([&] {
            app->Pump();
            return app->Bridge()->peerConnected();
        }, 20000));
        return *app;
    }

    // A capture of `source`, run to its outcome.
    std::optional<CaptureOutcome> Capture(const CaptureSource& source) {
        std::optional<CaptureOutcome> outcome;
        // Returns nullopt if the capture does not start. Otherwise it pumps until the callback
        // sets the outcome or 20000 ms pass, so the result can still be empty.
        if (app->CaptureGameLogin(source, [&](const CaptureOutcome& o) { outcome = o; }) !=
            CaptureStart::Started)
            return std::nullopt;
        WaitUntil([&] {
            app->Pump();
            return outcome.has_value();
        }, 20000);
        return outcome;
    }
    // A resource check shows up as a request for /js/resource.js on the web fixture.
    size_t ResourceChecks() const { return web->Requests("/js/resource.js").size(); }

    LoopbackListener gameServer;
    ManualClock clock;
    std::unique_ptr<AppController> app;
    std::mutex mutex;
    std::vector<std::string> notices;
};

TEST_F(LoginCaptureApp, CapturedPagesAddOrRenewAccountsThatLogInAndTheFirstStartsTheResourceCheck) {
    AppController& a = StartWithPeer();
    ASSERT_EQ(ResourceChecks(), 0u);

    const std::optional<CaptureOutcome> first = Capture(CaptureSource::Address(Url("/game/s1/demo1.html")));
    ASSERT_TRUE(first);
    ASSERT_EQ(first->accounts.size(), 1u);
    EXPECT_TRUE(first->accounts[0].added);
    EXPECT_EQ(first->captions, std::vector<std::string>{"demo1(s1)"});
    ASSERT_EQ(a.AccountCount(), 1u);
    // The newly added account is the one displayed.
    EXPECT_EQ(a.DisplayedIndex(), 0);
    const Json::Value info = a.Account(0)->Document()["info"];
    EXPECT_EQ(info["flag"], kKey);
    // The port is stored as text: the decimal form of gameServer's port.
    EXPECT_EQ(info["serverPort"], std::to_string(gameServer.port()));
    EXPECT_TRUE(a.Account(0)->Document()["set"]["other"].isObject());
    EXPECT_NE(a.Account(0)->LoginState(), LoginState::LoggedOut);
    // The first account names the page host whose versions are checked.
    EXPECT_TRUE(WaitUntil([&] { return ResourceChecks() == 1; }, 20000));

    // Two tabs with the same account, and a second account.
    const std::string frame = Url("/game/s1/play/demo2.html");
    CapturedLogins found;
    HttpClient http;
    for (int i = 0; i < 2; ++i) {
        // The same frame is captured twice, outside the controller, and both logins are handed in
        // together.
        found.logins.push_back(CaptureGameLogins(CaptureSource::Address(frame), http).logins.at(0));
    }
    const CaptureOutcome outcome = a.AddCapturedLogins(found, false, true);
    ASSERT_EQ(outcome.accounts.size(), 2u);
    EXPECT_TRUE(outcome.accounts[0].added);
    // The first entry adds demo2; the duplicate refers to the same account at index 1 and is not
    // added.
    EXPECT_FALSE(outcome.accounts[1].added);
    EXPECT_EQ(outcome.accounts[1].index, 1);
    EXPECT_EQ(a.AccountCount(), 2u);

    // The first page again renews its account, which is shown.
    const std::optional<CaptureOutcome> again = Capture(CaptureSource::Address(Url("/game/s1/demo1.html")));
    ASSERT_TRUE(again);
    ASSERT_EQ(again->accounts.size(), 1u);
    EXPECT_FALSE(again->accounts[0].added);
    EXPECT_EQ(a.AccountCount(), 2u);
    EXPECT_EQ(a.DisplayedIndex(), 0);
    // Only the first account started a check.
    EXPECT_FALSE(WaitUntil([&] { return ResourceChecks() > 1; }, 300));
    std::lock_guard lock(mutex);
    EXPECT_TRUE(notices.empty());
}

TEST_F(LoginCaptureApp, WithoutAPeerOrAGamePageTheUserIsTold) {
    AppControllerConfig config;
    config.dataDir = dir;
    config.clock = &clock;
    config.bridge.port = 0;
    config.bridge.fallbackPort = 0;
    config.notice = [this](std::string_view, std::string_view text) { notices.emplace_back(text); };
    config.report = [](std::string_view) {};
    app = std::make_unique<AppController>(config);
    app->Start();
    // With no codec command configured there is no peer, so the capture is refused before it
    // starts and kCodecPeerNotConnected is the one notice given.
    EXPECT_EQ(app->CaptureGameLogin(CaptureSource::Browser(9222), {}), CaptureStart::NoPeer);
    EXPECT_EQ(notices, std::vector<std::string>{std::string(kCodecPeerNotConnected)});
    app.reset();
    // Cleared once the first controller is gone, so the second part starts with no notices.
    notices.clear();

    AppController& a = StartWithPeer();
    // A plain status-200 page finishes the capture with no accounts and a single kNoGamePageFound
    // notice.
    const std::optional<CaptureOutcome> none = Capture(CaptureSource::Address(Url("/test/status/200")));
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->accounts.empty());
    EXPECT_EQ(a.AccountCount(), 0u);
    std::lock_guard lock(mutex);
    EXPECT_EQ(notices, std::vector<std::string>{std::string(kNoGamePageFound)});
}

}  // namespace
