// A simulated game update under a running client: wz3-sim renames a member
// of the heartbeat's reply, and `wz3 --headless` names the change from the
// first renamed message on, on its console and on the notification channels.

#include <gtest/gtest.h>

#include "ClientProcess.h"
#include "shell/notify/NotifySettings.h"
#include "support/SimProcess.h"
#include "support/WaitUntil.h"
#include "support/WebhookReceiver.h"

using namespace wz3;
using namespace wz3::test;

namespace {

constexpr const char* kStarted = "【开始挂机】";
constexpr const char* kChange = "wz3: protocol change 0_2 ";

class ProtocolDriftEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        logins = base.path() / "logins";
        data = base.path() / "data";
        ASSERT_TRUE(sim.Start({"--demo-accounts", "1", "--write-logins", logins.string()}));
    }

    Json::Value Control(const std::string& command) { return sim.Control(command); }
    size_t Heartbeats() { return Control(R"({"op":"requests","code":"0_2"})")["requests"].size(); }

    TempFolder base{"wz3-e2e"};
    std::filesystem::path logins, data;
    SimProcess sim;
};

TEST_F(ProtocolDriftEndToEnd, ARenamedReplyMemberIsReportedAtTheFirstMessageThatLacksIt) {
    WebhookReceiver receiver;
    NotifySettings notify;
    notify.webhook.enabled = true;
    notify.webhook.url = receiver.Url("/hook");
    std::filesystem::create_directories(data);
    ASSERT_EQ(SaveNotifySettings(data, notify), "");
    ClientProcess client;
    ASSERT_TRUE(
        client.Start({"--headless", "--data-dir", data.string(), "--bridge-port", "0",
                      "--login-all", "--import-login", (logins / "demo1.s1.json").string()}));
    ASSERT_TRUE(client.WaitForText(kStarted, 40000)) << client.Transcript();
    // A second heartbeat is sent only once the first one's reply was handled:
    // the reply is a known one from here on.
    ASSERT_TRUE(Control(R"({"op":"waitRequests","code":"0_2","count":2,"timeoutMs":20000})")["ok"]
                    .asBool());
    EXPECT_EQ(client.Count(kChange), 0) << client.Transcript();

    // From now on the world answers nothing by itself, and the game's update
    // renames the reply's "time"; exactly one such reply goes out.
    ASSERT_TRUE(Control(R"({"op":"hold","held":true})")["ok"].asBool());
    ASSERT_TRUE(Control(R"({"op":"rename","code":"0_2","member":"time","to":"serverTime"})")["ok"]
                    .asBool());
    const Json::Value pushed =
        Control(R"({"op":"push","code":"0_2","body":{"time":1767600000000},"connection":0})");
    ASSERT_EQ(pushed["sent"].asInt(), 1);

    const auto line = client.WaitForText(kChange, 20000);
    ASSERT_TRUE(line) << client.Transcript();
    EXPECT_NE(line->find("缺少成员 \"time\""), std::string::npos) << *line;
    EXPECT_NE(line->find("demo1"), std::string::npos) << *line;
    const auto drifts = [&] {
        std::vector<Json::Value> found;
        for (const Json::Value& body : receiver.Bodies())
            if (body["event"].asString() == "protocol-drift") found.push_back(body);
        return found;
    };
    ASSERT_TRUE(WaitUntil([&] { return !drifts().empty(); })) << client.Transcript();
    EXPECT_NE(drifts()[0]["text"].asString().find("0_2: 缺少成员 \"time\""), std::string::npos)
        << drifts()[0]["text"].asString();

    ASSERT_TRUE(client.Signal(SIGTERM));
    EXPECT_EQ(client.WaitExit(), 0);
    EXPECT_EQ(client.Count(kChange), 1) << client.Transcript();
    EXPECT_EQ(drifts().size(), 1u);
}

}  // namespace
