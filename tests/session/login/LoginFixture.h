#pragma once

// A session that logs in to the simulated game world over real loopback
// sockets, on a hand-stepped clock that the world's clock follows too. The
// codec peer's place is taken in process (InProcessCodec), so a request sent
// on one pump pass is answered before the clock moves on.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "protocol/Json.h"
#include "protocol/PushFilter.h"
#include "protocol/net/IoPool.h"
#include "session/CMainWz3.h"
#include "session/SessionFixture.h"
#include "session/login/CharacterNamePrompt.h"
#include "session/login/InProcessCodec.h"
#include "session/login/SessionLogin.h"
#include "session/settings/SettingsDefaults.h"
#include "world/Control.h"
#include "world/GameServer.h"
#include "world/SimWorld.h"

namespace wz3::test {

// The name dialog as a user answers it: the names in order, then cancel.
class ScriptedNamePrompt final : public CharacterNamePrompt {
  public:
    std::optional<std::string> AskCharacterName(uint32_t sessionId,
                                                const std::string& displayName) override {
        std::lock_guard lock(mutex);
        asked.push_back(displayName);
        askedFor = sessionId;
        if (answers.empty()) return std::nullopt;
        std::string name = answers.front();
        answers.pop_front();
        return name;
    }
    std::mutex mutex;
    std::deque<std::string> answers;
    std::vector<std::string> asked;
    uint32_t askedFor = 0;
};

class RecordingMarks final : public RunningMarks {
  public:
    void SetRunningMark(uint32_t sessionId, bool running) override {
        std::lock_guard lock(mutex);
        marks.emplace_back(sessionId, running);
    }
    std::mutex mutex;
    std::vector<std::pair<uint32_t, bool>> marks;
};

class LoginTest : public ::testing::Test {
  protected:
    static constexpr uint32_t kSessionId = 31;
    static constexpr int64_t kSettleMs = 2000;

    LoginTest() {
        clock.SetLocal(2026, 3, 2, 10, 0, 0);
        world = std::make_unique<sim::SimWorld>(clock);
        server = std::make_unique<sim::GameServer>(*world, sim::GameServerOptions{0, 1});
        sim::AddDemoAccounts(world->accounts(), 3, world->clock().NowMs() / 1000);

        SessionServices services;
        services.clock = &clock;
        services.bridge = &codec;
        services.dataDir = dir.path();
        services.traceEnabled = &trace;
        services.connection = &context;
        services.namePrompt = &prompt;
        services.runningMarks = &marks;
        session = std::make_unique<CMainWz3>(kSessionId, services);
        codec.Attach(session.get());
        session->SetView(&view);
        session->SetDisplayed(true);
    }

    void SetUp() override { ASSERT_EQ(server->Start(), ""); }

    void TearDown() override {
        session.reset();
        server.reset();
    }

    // Stores the sim account's login record and the default settings in the
    // session's document, as a captured login is added.
    void UseAccount(const std::string& account) {
        const std::optional<sim::SimAccount> found = world->accounts().Find(account);
        ASSERT_TRUE(found) << account;
        session->WithAccountDocument([&](Json::Value& document) {
            document["info"] = sim::LoginRecord(*found, "127.0.0.1", server->port());
            ApplySettingsDefaults(document, "", 2);
        });
    }
    Json::Value& Other() { return session->Document()["set"]["other"]; }
    std::string Key() { return session->Document()["info"]["flag"].asString(); }

    // One pump pass, then more on the same tick while a request handed to the
    // game server has its answer still on the way. Returns the pass's next tick.
    int64_t Pass() {
        int64_t next = session->PumpPass();
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSettleMs);
        while (session->IsOnline() && session->Connection()->socketOpen() &&
               !session->Requests().Awaiting().empty() && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            next = session->PumpPass();
        }
        return next;
    }

    // Runs the pump for `ms` of stepped time, moving the clock straight to
    // the next tick the pump wants (at least 10 ms at a time).
    void Run(int64_t ms) {
        RunUntil([] { return false; }, ms);
    }

    // Runs until `done` holds after a pass (true) or `ms` have passed (false).
    template <typename Done>
    bool RunUntil(Done done, int64_t ms) {
        const int64_t end = clock.TickMs() + ms;
        for (;;) {
            const int64_t next = Pass();
            if (done()) return true;
            const int64_t now = clock.TickMs();
            if (now >= end) return false;
            clock.Advance(std::clamp<int64_t>(next - now, 10, end - now));
        }
    }

    // Logs in with "登录帐号" and runs until the login completes.
    void LogIn() {
        ASSERT_TRUE(session->StartLogin(0));
        ASSERT_TRUE(RunUntil([&] { return session->LoginState() >= LoginState::LoggedIn; }, 5000));
    }

    // Waits (real time) for something a socket thread does.
    void WaitFor(const std::function<bool()>& done) { ASSERT_TRUE(WaitUntil(done)); }

    // Delay until an armed timer is due; empty when it is not armed.
    std::optional<int64_t> TimerDelay(int32_t id) const {
        return test::TimerDelay(session->Timers(), clock, id);
    }

    std::vector<std::string> Log() const { return session->LogLines(); }
    // How many log lines end with `text` (lines are "【time】 text").
    int CountLog(const std::string& text) const {
        int n = 0;
        for (const std::string& line : session->LogLines()) {
            if (line.size() >= text.size() &&
                line.compare(line.size() - text.size(), text.size(), text) == 0)
                ++n;
        }
        return n;
    }
    // The requests of one code the game server received, oldest first.
    std::vector<sim::ReceivedRequest> ServerGot(const std::string& code) const {
        std::vector<sim::ReceivedRequest> found;
        for (const sim::ReceivedRequest& r : server->Requests()) {
            if (FormatCode(r.module, r.action) == code) found.push_back(r);
        }
        return found;
    }

    ManualClock clock;
    TempFolder dir{"wz3-login"};
    IoPool pool{1};
    PushFilter pushFilter;
    std::atomic<bool> trace{false};
    InProcessCodec codec;
    GameConnectionContext context{pool, codec, pushFilter, trace};
    ScriptedNamePrompt prompt;
    RecordingMarks marks;
    RecordingView view;
    std::unique_ptr<sim::SimWorld> world;
    std::unique_ptr<sim::GameServer> server;
    std::unique_ptr<CMainWz3> session;
};

// Messages of the session's login, as the log shows them.
inline constexpr const char* kConnecting = "【连接游戏服务器...】";
inline constexpr const char* kConnectFailed = "【建立连接失败!】";
inline constexpr const char* kConnected = "【连接服务器成功！获取游戏帐号数据...】";
inline constexpr const char* kNoRole = "【该服你还没有创建角色,请先在游戏上先创建好角色!】";
inline constexpr const char* kLoggedIn = "【登录成功!】";
inline constexpr const char* kNameTaken = "【昵称被占用】";
inline constexpr const char* kNameSet = "【设置角色名成功】";
inline constexpr const char* kElsewhere = "【玩家已在其它地方登录！】";
inline constexpr const char* kLoginFailed =
    "【登录失败(可能‘登录key’已过期,请重新在IE浏览器或在游戏登录器上登录游戏再按'登录新帐号'"
    "重试)】";
inline constexpr const char* kLoggedOut = "【退出登录!】";
inline constexpr const char* kDisconnected =
    "【断开服务器连接！ 如果反复断开,就可能是软件保存游戏验证信息过期了，要重新手动在浏览器上登录"
    "游戏，再按‘登录新游戏’】";
inline constexpr const char* kAutomationStarted = "【开始挂机】";

}  // namespace wz3::test
