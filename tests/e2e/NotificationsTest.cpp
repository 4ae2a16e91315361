// The notifications of an unattended run: wz3-sim and `wz3 --headless` both
// thirty times as fast from one origin, and a webhook receiver of the test's
// own on loopback. The account's day ends within seconds and its digest
// arrives; then the world gives the account a new login key and drops its
// connection: the reconnection's old key is refused, and the account, not
// back within the set minute, is told as lost.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "ClientProcess.h"
#include "session/settings/AccountDocument.h"
#include "session/settings/SettingsDefaults.h"
#include "shell/notify/NotifySettings.h"
#include "shell/store/AccountStore.h"
#include "support/SimProcess.h"
#include "support/WebhookReceiver.h"

using namespace wz3;
using namespace wz3::test;

namespace {

constexpr const char* kScale = "30";
constexpr const char* kToken = "hook-token-5e1f";

int64_t MachineNowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The bodies the receiver has got of one kind.
std::vector<Json::Value> OfKind(const WebhookReceiver& receiver, const std::string& kind) {
    std::vector<Json::Value> found;
    for (const Json::Value& body : receiver.Bodies())
        if (body["event"].asString() == kind) found.push_back(body);
    return found;
}

bool WaitForKind(const WebhookReceiver& receiver, const std::string& kind, int timeoutMs) {
    return WaitUntil([&] { return !OfKind(receiver, kind).empty(); }, timeoutMs);
}

TEST(Notifications, ASimulatedDayTellsTheDigestTheRefusedKeyAndTheLostAccount) {
    TempFolder folder("wz3-e2e-notify");
    WebhookReceiver receiver;
    const std::string origin = std::to_string(MachineNowMs());
    SimProcess sim;
    // Three minutes before midnight: six seconds of the machine's.
    ASSERT_TRUE(sim.Start({"--time-scale", kScale, "--time-origin", origin, "--start",
                           "2026-03-02 23:57:00", "--data-scale", "0.001", "--write-game-data",
                           folder.path().string()}));
    const Json::Value added = sim.Control(
        R"({"op":"addAccount","username":"note1","server":"s1","name":"诸葛","level":30})");
    ASSERT_TRUE(added["ok"].asBool()) << JsonCompact(added);

    Json::Value document;
    ASSERT_TRUE(ApplySettingsDefaults(document, "", 2));
    document["info"] = added["info"];
    Json::Value& set = document["set"];
    set["savekey"] = true;
    WithoutDailyRewards(set);
    // The day's free silver, so that the digest has gains to tell.
    for (const char* key : {"OpenMail", "Zbp"}) set["other"][key] = true;
    set["task"]["autoTrunk"] = false;
    set["task"]["autoBranch"] = false;
    LockedAccountDocument owned(document);
    AccountDocumentOwner* owners[] = {&owned};
    ASSERT_TRUE(AccountStore(folder.path()).SaveAccountStore({}, owners, 0).dataSaved);

    NotifySettings notify;
    notify.webhook.enabled = true;
    notify.webhook.url = receiver.Url(std::string("/hook?token=") + kToken);
    notify.disconnectMinutes = 1;
    ASSERT_EQ(SaveNotifySettings(folder.path(), notify), "");

    ClientProcess client;
    ASSERT_TRUE(
        client.Start({"--headless", "--data-dir", folder.path().string(), "--bridge-port", "0",
                      "--login-all", "--time-scale", kScale, "--time-origin", origin}));

    // The world's midnight: the account's new day tells the day before.
    ASSERT_TRUE(WaitForKind(receiver, "daily-digest", 60000)) << client.Transcript();
    const Json::Value digest = OfKind(receiver, "daily-digest").front();
    EXPECT_EQ(digest["account"].asString(), "诸葛(s1)");
    EXPECT_EQ(digest["title"].asString(), "每日汇总");
    EXPECT_EQ(digest["text"].asString().rfind("2026-03-02 收入: ", 0), 0u)
        << digest["text"].asString();
    EXPECT_NE(digest["text"].asString().find("银两"), std::string::npos)
        << digest["text"].asString();

    // The old key is refused from now on, and the connection goes.
    ASSERT_TRUE(sim.Control(R"({"op":"setKey","username":"note1","server":"s1"})")["ok"].asBool());
    ASSERT_TRUE(sim.Control(R"({"op":"drop","connection":0})")["ok"].asBool());
    ASSERT_TRUE(WaitForKind(receiver, "key-refused", 60000)) << client.Transcript();
    // A minute of the world's, plus the check's half minute.
    ASSERT_TRUE(WaitForKind(receiver, "disconnect", 30000)) << client.Transcript();
    const Json::Value lost = OfKind(receiver, "disconnect").front();
    EXPECT_EQ(lost["account"].asString(), "诸葛(s1)");
    EXPECT_EQ(OfKind(receiver, "key-refused").front()["account"].asString(), "诸葛(s1)");

    ASSERT_TRUE(client.Signal(SIGTERM));
    EXPECT_EQ(client.WaitExit(), 0);
    // Each told once, and the hook's token never on the screen.
    for (const char* kind : {"daily-digest", "key-refused", "disconnect"})
        EXPECT_EQ(OfKind(receiver, kind).size(), 1u) << kind;
    EXPECT_EQ(client.Transcript().find(kToken), std::string::npos) << client.Transcript();
    EXPECT_NE(client.Transcript().find("wz3: notifications by webhook (http://127.0.0.1:" +
                                       std::to_string(receiver.port()) + "/…)"),
              std::string::npos)
        << client.Transcript();
    EXPECT_NE(client.Transcript().find("notification sent by webhook (http://127.0.0.1:"),
              std::string::npos)
        << client.Transcript();
    struct stat status {};
    ASSERT_EQ(::stat((folder / kNotifySettingsFile).c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    // The day told is remembered with the account.
    const std::vector<Json::Value> stored = StoredAccounts(folder.path());
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["data"]["notifyDigestDay"].asString(), "2026-03-02");
}

}  // namespace
