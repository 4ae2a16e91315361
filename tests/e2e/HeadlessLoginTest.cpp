// The three programs as processes: wz3-sim with two demo accounts, the client
// `wz3 --headless` importing their login records, and the wz3-codec it starts.
// The accounts log in, run, keep their heartbeat, come back after the world
// drops them, are saved on SIGTERM and on a crash, and load again.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <map>
#include <set>

#include "ClientProcess.h"
#include "support/SimProcess.h"

using namespace wz3;
using namespace wz3::test;

namespace {

constexpr const char* kStarted = "【开始挂机】";
constexpr const char* kLoggedIn = "【登录成功!】";
constexpr const char* kDropped = "【断开服务器连接！";

class HeadlessLogin : public ::testing::Test {
  protected:
    // "demo1" ... "demoN" on server "s1".
    virtual int DemoAccounts() const { return 2; }

    void SetUp() override {
        logins = base.path() / "logins";
        data = base.path() / "data";
        ASSERT_TRUE(sim.Start({"--demo-accounts", std::to_string(DemoAccounts()), "--write-logins", logins.string()}));
        const Json::Value accounts = Control(R"({"op":"accounts"})");
        for (const Json::Value& account : accounts["accounts"])
            names[account["username"].asString()] = account["name"].asString();
        ASSERT_EQ(names.size(), size_t(DemoAccounts()));
    }

    Json::Value Control(const std::string& command) { return sim.Control(command); }

    std::vector<std::string> ClientArguments(std::vector<std::string> more) {
        std::vector<std::string> arguments = {"--headless",    "--data-dir", data.string(),
                                              "--bridge-port", "0",          "--login-all"};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return arguments;
    }

    // Reads the client's lines until each of `prefixes` has written `text`
    // `times` times in all.
    bool WaitForEach(ClientProcess& client, const std::vector<std::string>& prefixes,
                     const std::string& text, int times, int timeoutMs = 40000) {
        auto done = [&] {
            for (const std::string& prefix : prefixes) {
                if (client.Count(prefix + " ") == 0) return false;
                int n = 0;
                for (const std::string& line : client.Lines())
                    n += line.rfind(prefix + " ", 0) == 0 && line.find(text) != std::string::npos;
                if (n < times) return false;
            }
            return true;
        };
        if (done()) return true;
        return client.WaitForLine([&](const std::string&) { return done(); }, timeoutMs)
            .has_value();
    }

    // The connections the heartbeat "0_2" came from in the world's log.
    std::set<int> HeartbeatConnections(size_t from) {
        std::set<int> connections;
        const Json::Value answer = Control(R"({"op":"requests","code":"0_2"})");
        const Json::Value& beats = answer["requests"];
        for (Json::ArrayIndex i = Json::ArrayIndex(from); i < beats.size(); ++i)
            connections.insert(beats[i]["connection"].asInt());
        return connections;
    }
    size_t Heartbeats() { return Control(R"({"op":"requests","code":"0_2"})")["requests"].size(); }
    // Waits until the world has `more` heartbeats than `since`.
    bool MoreHeartbeats(size_t since, size_t more) {
        return Control(R"({"op":"waitRequests","code":"0_2","count":)" +
                       std::to_string(since + more) + R"(,"timeoutMs":20000})")["ok"]
            .asBool();
    }

    // Starts the client with both demo accounts' login records imported and
    // waits until both run.
    void StartWithBothImported(ClientProcess& client) {
        ASSERT_TRUE(client.Start(
            ClientArguments({"--save-key", "--import-login", (logins / "demo1.s1.json").string(),
                             "--import-login", (logins / "demo2.s1.json").string()})));
        ASSERT_TRUE(WaitForEach(client, importedTabs, kStarted, 1)) << client.Transcript();
    }

    // Accounts added since start are named by their tab caption.
    const std::vector<std::string> importedTabs = {"demo1(s1)", "demo2(s1)"};

    TempFolder base{"wz3-e2e"};
    std::filesystem::path logins, data;
    SimProcess sim;
    std::map<std::string, std::string> names;  // username -> character name
};

TEST_F(HeadlessLogin, TwoAccountsRunSurviveADropAndAreSavedAndLoadedWithTheirLogs) {
    ClientProcess client;
    ASSERT_NO_FATAL_FAILURE(StartWithBothImported(client));

    // The heartbeat: every 5 s for each of the two connections.
    const size_t beats = Heartbeats();
    ASSERT_TRUE(MoreHeartbeats(beats, 4));
    EXPECT_EQ(HeartbeatConnections(beats).size(), 2u);

    // The world drops both connections; with "ReConnect" on both log in again
    // and start their automation again.
    ASSERT_TRUE(Control(R"({"op":"drop","connection":0})")["ok"].asBool());
    ASSERT_TRUE(WaitForEach(client, importedTabs, kDropped, 1)) << client.Transcript();
    ASSERT_TRUE(WaitForEach(client, importedTabs, kStarted, 2)) << client.Transcript();
    const Json::Value accounts = Control(R"({"op":"accounts"})");
    for (const Json::Value& account : accounts["accounts"])
        EXPECT_TRUE(account["online"].asBool()) << account["username"].asString();
    ASSERT_TRUE(MoreHeartbeats(Heartbeats(), 2));

    ASSERT_TRUE(client.Signal(SIGTERM));
    EXPECT_EQ(client.WaitExit(), 0);
    EXPECT_EQ(client.Count("wz3: account store saved"), 1) << client.Transcript();
    // The login keys never reach the screen.
    for (const char* file : {"demo1.s1.json", "demo2.s1.json"}) {
        std::string text;
        ASSERT_TRUE(ReadWholeFile(logins / file, text));
        const std::string key = ParseJson(text)["flag"].asString();
        ASSERT_GT(key.size(), 29u);
        EXPECT_EQ(client.Transcript().find(key), std::string::npos) << file;
    }

    std::vector<Json::Value> stored = StoredAccounts(data);
    ASSERT_EQ(stored.size(), 2u);
    std::vector<std::string> firstLines;
    for (const Json::Value& document : stored) {
        int started = 0;
        for (const Json::Value& line : document["LOGLIST"])
            started += line.asString().find(kStarted) != std::string::npos;
        EXPECT_EQ(started, 2) << document["info"]["username"].asString();
        firstLines.push_back(document["LOGLIST"][0].asString());
    }

    // A new start loads both accounts with their logs and the kept keys, and
    // logs them in again, now under their characters' names.
    ClientProcess again;
    ASSERT_TRUE(again.Start(ClientArguments({})));
    ASSERT_TRUE(again.WaitForText("wz3: accounts loaded: 2")) << again.Transcript();
    const std::vector<std::string> characters = {names["demo1"] + "(s1)", names["demo2"] + "(s1)"};
    ASSERT_TRUE(WaitForEach(again, characters, kLoggedIn, 1)) << again.Transcript();
    ASSERT_TRUE(again.Signal(SIGTERM));
    EXPECT_EQ(again.WaitExit(), 0);
    stored = StoredAccounts(data);
    ASSERT_EQ(stored.size(), 2u);
    for (size_t i = 0; i < stored.size(); ++i) {
        EXPECT_EQ(stored[i]["LOGLIST"][0].asString(), firstLines[i]);
        EXPECT_GT(stored[i]["LOGLIST"].size(), 0u);
    }
}

TEST_F(HeadlessLogin, AfterACrashTheRunningAccountsLogInAgainFiveSecondsApart) {
    ClientProcess client;
    ASSERT_NO_FATAL_FAILURE(StartWithBothImported(client));
    // The automation counts as running once "【开始挂机】" has been written
    // and the job that wrote it has ended: wait for a later request.
    ASSERT_TRUE(MoreHeartbeats(Heartbeats(), 2));

    ASSERT_TRUE(client.Signal(SIGSEGV));
    ASSERT_TRUE(client.WaitForText("wz3: accounts loaded: 2")) << client.Transcript();
    // The restarted copy finds both in err.o and starts their automation again.
    const std::vector<std::string> characters = {names["demo1"] + "(s1)", names["demo2"] + "(s1)"};
    ASSERT_TRUE(WaitForEach(client, characters, kStarted, 1)) << client.Transcript();
    EXPECT_FALSE(std::filesystem::exists(data / "err.o"));
    // The two role checks of the recovery reached the world about 5 s apart.
    const Json::Value answer = Control(R"({"op":"requests","code":"10_4"})");
    const Json::Value& checks = answer["requests"];
    ASSERT_EQ(checks.size(), 4u);
    const int64_t apart = checks[3]["serverMs"].asInt64() - checks[2]["serverMs"].asInt64();
    EXPECT_GE(apart, 4500);
    EXPECT_LE(apart, 7000);

    ASSERT_TRUE(client.Signal(SIGTERM));
    EXPECT_EQ(client.WaitExit(), 0);
}

// A hundred accounts log in with --login-all. Each connects at its own turn,
// so none waits on an open connection for its login: none is failed by the
// login watchdog, none comes back for a second try. The turns here are
// 100 ms apart instead of the usual 5 s (500 s for a hundred accounts); the
// session and controller tests step the real spacing past the watchdog.
class HeadlessLoginAll : public HeadlessLogin {
  protected:
    static constexpr int kAccounts = 100;
    static constexpr int kSpacingMs = 100;
    int DemoAccounts() const override { return kAccounts; }

    // Waits for `count` requests of `code` in all, a few seconds per
    // question (an answer comes within the control socket's read time).
    bool WaitForRequests(const std::string& code, int count, int timeoutMs) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            if (Control(R"({"op":"waitRequests","code":")" + code + R"(","count":)" +
                        std::to_string(count) + R"(,"timeoutMs":5000})")["ok"]
                    .asBool())
                return true;
        }
        return false;
    }
};

TEST_F(HeadlessLoginAll, AHundredAccountsConnectOneAfterAnotherAndAllStart) {
    std::vector<std::string> arguments = {"--login-spacing-ms", std::to_string(kSpacingMs)};
    for (int i = 1; i <= kAccounts; ++i) {
        arguments.push_back("--import-login");
        arguments.push_back((logins / ("demo" + std::to_string(i) + ".s1.json")).string());
    }
    ClientProcess client;
    ASSERT_TRUE(client.Start(ClientArguments(arguments)));

    // Halfway through the turns the later accounts have not connected yet.
    if (!WaitForRequests("10_4", kAccounts / 2, 60000)) {
        client.WaitForLine([](const std::string&) { return false; }, 1000);
        FAIL() << "half the role checks did not come\n" << client.Transcript();
    }
    EXPECT_LT(Control(R"({"op":"connections"})")["connections"].size(), size_t(kAccounts));

    // Every account starts its automation; counted as the lines come.
    std::map<std::string, int> started, connecting, failed;
    auto account = [](const std::string& line) { return line.substr(0, line.find(' ')); };
    auto count = [&](const std::string& line) {
        if (line.find(kStarted) != std::string::npos) ++started[account(line)];
        if (line.find("【连接游戏服务器...】") != std::string::npos) ++connecting[account(line)];
        if (line.find("【登录失败") != std::string::npos) ++failed[account(line)];
        return started.size() == size_t(kAccounts);
    };
    for (const std::string& line : client.Lines()) count(line);
    ASSERT_TRUE(started.size() == size_t(kAccounts) || client.WaitForLine(count, 120000))
        << started.size() << " started\n"
        << client.Transcript();
    EXPECT_TRUE(failed.empty()) << failed.begin()->first;
    for (int i = 1; i <= kAccounts; ++i)
        EXPECT_EQ(connecting["demo" + std::to_string(i) + "(s1)"], 1) << i;

    // The role checks reached the world in the accounts' order, a turn apart.
    const Json::Value checks = Control(R"({"op":"requests","code":"10_4"})")["requests"];
    ASSERT_EQ(checks.size(), size_t(kAccounts));
    const int64_t first = checks[0]["serverMs"].asInt64();
    for (Json::ArrayIndex k = 0; k < checks.size(); ++k) {
        EXPECT_EQ(ParseJson(checks[k]["body"].asString())["account"].asString(),
                  "demo" + std::to_string(k + 1) + ".s1");
        // Never before its turn (the first one's own lateness allowed for).
        EXPECT_GE(checks[k]["serverMs"].asInt64() - first, int64_t(k) * kSpacingMs - kSpacingMs)
            << k;
    }

    ASSERT_TRUE(client.Signal(SIGTERM));
    EXPECT_EQ(client.WaitExit(), 0);
}

}  // namespace
