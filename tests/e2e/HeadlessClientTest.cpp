// `wz3 --headless` as a process, without a game world: importing login
// records, saving on SIGTERM, one copy per data folder, and the restart after
// a crash.

#include <gtest/gtest.h>
#include <signal.h>

#include "ClientProcess.h"

using namespace wz3;
using namespace wz3::test;

namespace {

const std::string kKey = "k0123456789012345678901234567890";

std::string LoginRecordText(const std::string& user) {
    // Port 1 on loopback: nothing listens there.
    return R"({"username":")" + user + R"(","server":"s1","flag":")" + kKey +
           R"(","time":"1400000000","serverIP":"127.0.0.1","serverPort":"1"})";
}

class HeadlessClient : public ::testing::Test {
  protected:
    std::vector<std::string> Arguments(std::vector<std::string> more = {}) {
        std::vector<std::string> arguments = {"--headless",
                                              "--data-dir",
                                              data.path().string(),
                                              "--bridge-port",
                                              "0",
                                              "--codec-command",
                                              ""};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return arguments;
    }

    std::string Record(const std::string& user) {
        const auto file = records.path() / (user + ".s1.json");
        WriteText(file, LoginRecordText(user));
        return file.string();
    }

    TempFolder data;
    TempFolder records;
};

TEST_F(HeadlessClient, ImportedAccountsAreSavedOnSigtermAndLoadedAgain) {
    ClientProcess client;
    ASSERT_TRUE(
        client.Start(Arguments({"--import-login", Record("甲"), "--import-login", Record("乙"),
                                "--import-login", (records.path() / "missing.json").string()})));
    ASSERT_TRUE(client.WaitForText("no login record imported")) << client.Transcript();
    EXPECT_EQ(client.Count("imported the new account"), 2) << client.Transcript();
    ASSERT_TRUE(client.Signal(SIGTERM));
    EXPECT_EQ(client.WaitExit(), 0);
    EXPECT_EQ(client.Count("wz3: account store saved"), 1) << client.Transcript();

    std::vector<Json::Value> stored = StoredAccounts(data.path());
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0]["info"]["username"], "甲");
    EXPECT_EQ(stored[1]["info"]["username"], "乙");
    // Not asked to keep the keys: none reaches the disk.
    EXPECT_EQ(stored[0]["info"]["flag"], "");
    EXPECT_TRUE(stored[1]["set"].isObject());

    // Without --headless a build without the window runs headless too; SIGINT
    // ends it the same way.
    ClientProcess again;
    ASSERT_TRUE(again.Start(
        {"--data-dir", data.path().string(), "--bridge-port", "0", "--codec-command", ""}));
    ASSERT_TRUE(again.WaitForText("wz3: accounts loaded: 2")) << again.Transcript();
    ASSERT_TRUE(again.Signal(SIGINT));
    EXPECT_EQ(again.WaitExit(), 0);
    EXPECT_EQ(StoredAccounts(data.path()).size(), 2u);
    for (const std::string& line : client.Lines()) EXPECT_EQ(line.find(kKey), std::string::npos);
}

TEST_F(HeadlessClient, ASecondCopyWithTheSameDataFolderEndsAtOnce) {
    ClientProcess first;
    ASSERT_TRUE(first.Start(Arguments()));
    ASSERT_TRUE(first.WaitForText("accounts loaded")) << first.Transcript();

    ClientProcess second;
    ASSERT_TRUE(second.Start(Arguments()));
    EXPECT_EQ(second.WaitExit(), 1);
    EXPECT_EQ(second.Count("another wz3 runs with the data folder"), 1) << second.Transcript();

    ASSERT_TRUE(first.Signal(SIGTERM));
    EXPECT_EQ(first.WaitExit(), 0);
}

TEST_F(HeadlessClient, ACrashSavesTheAccountsAndStartsTheProgramAgainInItsPlace) {
    ClientProcess client;
    ASSERT_TRUE(client.Start(Arguments({"--save-key", "--import-login", Record("甲")})));
    ASSERT_TRUE(client.WaitForText("imported the new account 甲(s1)")) << client.Transcript();
    // The import was saved at once; what the next start loads is the crash's save.
    ASSERT_TRUE(std::filesystem::remove(data.path() / "data.o"));

    const pid_t pid = client.process().pid();
    ASSERT_TRUE(client.Signal(SIGSEGV));
    // The same process runs the program again: it loads what the crash saved.
    ASSERT_TRUE(client.WaitForText("wz3: accounts loaded: 1")) << client.Transcript();
    ASSERT_TRUE(client.WaitForText("wz3: waiting for an outside codec peer"))
        << client.Transcript();
    // The one-time steps are not repeated.
    EXPECT_EQ(client.Count("imported the new account 甲(s1)"), 1) << client.Transcript();
    EXPECT_EQ(client.Count("updated the login of"), 0) << client.Transcript();
    EXPECT_EQ(client.process().pid(), pid);
    EXPECT_TRUE(client.process().Running());
    // err.o was read and removed by the new start.
    EXPECT_FALSE(std::filesystem::exists(data.path() / "err.o"));
    std::vector<Json::Value> stored = StoredAccounts(data.path());
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["info"]["flag"], kKey);

    ASSERT_TRUE(client.Signal(SIGTERM));
    EXPECT_EQ(client.WaitExit(), 0);
}

TEST_F(HeadlessClient, AnAccountWhoseKeyWasNotKeptIsToldHowToLogInAgainWithoutAWindow) {
    ClientProcess first;
    ASSERT_TRUE(first.Start(Arguments({"--import-login", Record("甲")})));
    ASSERT_TRUE(first.WaitForText("imported the new account 甲(s1)")) << first.Transcript();
    ASSERT_TRUE(first.Signal(SIGTERM));
    EXPECT_EQ(first.WaitExit(), 0);

    // With its codec peer, so that the logins start.
    ClientProcess again;
    ASSERT_TRUE(again.Start(
        {"--headless", "--data-dir=" + data.path().string(), "--bridge-port=0", "--login-all"}));
    ASSERT_TRUE(again.WaitForText("甲(s1) has no login key kept")) << again.Transcript();
    EXPECT_EQ(again.Count("--import-login FILE"), 1) << again.Transcript();
    ASSERT_TRUE(again.Signal(SIGTERM));
    EXPECT_EQ(again.WaitExit(), 0);
}

TEST_F(HeadlessClient, ARefusedCommandLineShowsTheUsage) {
    ClientProcess client;
    ASSERT_TRUE(client.Start({"--bridge-port", "port"}));
    EXPECT_EQ(client.WaitExit(), 2);
    ClientProcess help;
    ASSERT_TRUE(help.Start({"--help"}));
    EXPECT_EQ(help.WaitExit(), 0);
    EXPECT_GE(help.Count("--import-login FILE"), 1);
}

}  // namespace
