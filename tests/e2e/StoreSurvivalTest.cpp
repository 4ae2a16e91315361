// `wz3` as a process losing nothing stored: a closed terminal, a kill right
// after an import, files in the data folder that are no files, a crash that
// repeats, a crash of the window, a save that fails at the exit, a disk that
// is full.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdlib>

#include "ClientProcess.h"
#include "shell/app/CrashRestart.h"
#include "support/BuiltPrograms.h"

using namespace wz3;
using namespace wz3::test;

namespace {

namespace fs = std::filesystem;

const std::string kKey = "k0123456789012345678901234567890";

class StoreSurvival : public ::testing::Test {
  protected:
    std::vector<std::string> Arguments(std::vector<std::string> more = {}, bool headless = true) {
        std::vector<std::string> arguments = {"--data-dir", data.path().string(), "--bridge-port",
                                              "0",          "--codec-command",    ""};
        if (headless) arguments.insert(arguments.begin(), "--headless");
        arguments.insert(arguments.end(), more.begin(), more.end());
        return arguments;
    }

    std::string Record(const std::string& user) {
        const fs::path file = records.path() / (user + ".s1.json");
        // Port 1 on loopback: nothing listens there.
        WriteText(file, R"({"username":")" + user + R"(","server":"s1","flag":")" + kKey +
                            R"(","time":"1400000000","serverIP":"127.0.0.1","serverPort":"1"})");
        return file.string();
    }

    fs::path Data(const std::string& name) const { return data.path() / name; }

    TempFolder data;
    TempFolder records;
};

TEST_F(StoreSurvival, ASighupSavesAndEndsAsSigtermDoes) {
    ClientProcess client;
    ASSERT_TRUE(client.Start(Arguments({"--import-login", Record("甲")})));
    ASSERT_TRUE(client.WaitForText("imported the new account 甲(s1)")) << client.Transcript();
    fs::remove(Data("data.o"));
    ASSERT_TRUE(client.Signal(SIGHUP));
    EXPECT_EQ(client.WaitExit(), 0);
    EXPECT_EQ(client.Count("wz3: SIGHUP: disconnecting, saving and ending"), 1)
        << client.Transcript();
    EXPECT_EQ(client.Count("wz3: account store saved"), 1) << client.Transcript();
    EXPECT_EQ(StoredAccounts(data.path()).size(), 1u);
}

TEST_F(StoreSurvival, AnImportedAccountIsOnDiskBeforeAnythingElseHappens) {
    ClientProcess client;
    ASSERT_TRUE(client.Start(Arguments({"--import-login", Record("甲")})));
    ASSERT_TRUE(client.WaitForText("imported the new account 甲(s1)")) << client.Transcript();
    ASSERT_TRUE(client.Signal(SIGKILL));
    EXPECT_EQ(client.WaitExit(), 128 + SIGKILL);
    const std::vector<Json::Value> stored = StoredAccounts(data.path());
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["info"]["username"], "甲");
    EXPECT_EQ(stored[0]["info"]["flag"], "");  // not asked to keep it
    EXPECT_EQ(fs::status(Data("data.o")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(StoreSurvival, StoreFilesThatAreFoldersAreSetAsideAndTheAccountsStay) {
    for (const char* name : {"data.o", "ver.o", "err.o"}) {
        SCOPED_TRACE(name);
        for (const auto& entry : fs::directory_iterator(data.path())) fs::remove_all(entry);
        // A good store of one account, and a save that was cut short.
        ClientProcess first;
        ASSERT_TRUE(first.Start(Arguments({"--import-login", Record("甲")})));
        ASSERT_TRUE(first.WaitForText("imported the new account")) << first.Transcript();
        ASSERT_TRUE(first.Signal(SIGTERM));
        ASSERT_EQ(first.WaitExit(), 0);
        WriteText(Data("data.o.tmp-Ab12Cd"), "half a store");
        fs::remove(Data(name));
        fs::create_directories(Data(name) / "inside");

        ClientProcess client;
        ASSERT_TRUE(client.Start(Arguments()));
        const size_t accounts = std::string(name) == "data.o" ? 0 : 1;
        ASSERT_TRUE(client.WaitForText("wz3: accounts loaded: " + std::to_string(accounts)))
            << client.Transcript();
        EXPECT_EQ(client.Count("is a folder, not a file; moved aside to"), 1)
            << client.Transcript();
        EXPECT_EQ(client.Count("left by a save that was cut short"), 1) << client.Transcript();
        EXPECT_FALSE(fs::exists(Data("data.o.tmp-Ab12Cd")));
        ASSERT_TRUE(client.Signal(SIGTERM));
        EXPECT_EQ(client.WaitExit(), 0);
        EXPECT_EQ(client.Count("unhandled exception"), 0) << client.Transcript();
        EXPECT_EQ(StoredAccounts(data.path()).size(), accounts);
    }
}

TEST_F(StoreSurvival, ACrashThatRepeatsStopsAfterAFewSlowerRestarts) {
    ClientProcess client;
    ASSERT_TRUE(client.Start(Arguments({"--save-key", "--import-login", Record("甲")})));
    ASSERT_TRUE(client.WaitForText("imported the new account")) << client.Transcript();
    // Each start is ready for the next crash once it has loaded the store.
    for (int restart = 1; restart <= kMostRestarts; ++restart) {
        ASSERT_TRUE(client.Signal(SIGSEGV));
        ASSERT_TRUE(client.WaitForText("wz3: accounts loaded: 1")) << client.Transcript();
    }
    EXPECT_EQ(client.Count("starting again in 1 s"), 1) << client.Transcript();
    EXPECT_EQ(client.Count("starting again in 2 s"), 1) << client.Transcript();
    ASSERT_TRUE(client.Signal(SIGSEGV));
    EXPECT_EQ(client.WaitExit(), 1);
    EXPECT_EQ(client.Count("times within 10 minutes and is not started again"), 1)
        << client.Transcript();
    // The accounts and the logins to recover wait for the next start.
    EXPECT_EQ(StoredAccounts(data.path()).size(), 1u);
    EXPECT_TRUE(fs::exists(Data("err.o")));
}

TEST_F(StoreSurvival, TheWindowComesBackAfterACrash) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The game data in place, as the window expects it: without it the
    // window starts by asking the user to look at a message box.
    ChildProcess gameData;
    ASSERT_EQ(
        gameData.Start({BuiltProgram("wz3-gamedata-gen"), data.path().string(), "--scale", "0.004"}),
        "");
    ASSERT_EQ(gameData.WaitExit(20000), 0);
    ClientProcess client;
    ASSERT_TRUE(client.Start(Arguments({"--import-login", Record("甲")}, false)));
    ASSERT_TRUE(client.WaitForText("waiting for an outside codec peer")) << client.Transcript();
    const pid_t pid = client.process().pid();
    ASSERT_TRUE(client.Signal(SIGSEGV));
    // The new start finds the window's lock of the crashed copy, which had
    // the same process id, and takes it over.
    ASSERT_TRUE(client.WaitForText("wz3: accounts loaded: 1")) << client.Transcript();
    ASSERT_TRUE(client.WaitForText("waiting for an outside codec peer")) << client.Transcript();
    EXPECT_EQ(client.process().pid(), pid);
    EXPECT_TRUE(client.process().Running());

    // And it is still the only copy for its data folder.
    ClientProcess second;
    ASSERT_TRUE(second.Start(Arguments({}, false)));
    EXPECT_EQ(second.WaitExit(), 0);
    EXPECT_TRUE(client.process().Running());

    ASSERT_TRUE(client.Signal(SIGTERM));
    EXPECT_EQ(client.WaitExit(), 0);
    EXPECT_EQ(StoredAccounts(data.path()).size(), 1u);
}

TEST_F(StoreSurvival, ASaveThatFailsAtTheExitEndsWithStatusOneAndSaysWhy) {
    ClientProcess client;
    ASSERT_TRUE(client.Start(Arguments({"--import-login", Record("甲")})));
    ASSERT_TRUE(client.WaitForText("imported the new account")) << client.Transcript();
    fs::remove(Data("data.o"));
    fs::create_directories(Data("data.o/inside"));
    ASSERT_TRUE(client.Signal(SIGTERM));
    EXPECT_EQ(client.WaitExit(), 1);
    EXPECT_EQ(client.Count("cannot rename into place"), 1) << client.Transcript();
    EXPECT_EQ(client.Count("the account store was not saved at exit"), 1) << client.Transcript();
}

// A full disk (here: a file size limit, whose signal would otherwise end
// the program) fails the save at hand; the program goes on, and ends saying
// so, with the store it had.
TEST_F(StoreSurvival, AFullDiskFailsTheSaveButNotTheProgram) {
    ClientProcess client;
    ASSERT_TRUE(client.Start(Arguments({"--import-login", Record("甲")})));
    ASSERT_TRUE(client.WaitForText("imported the new account")) << client.Transcript();
    rlimit full{};
    ASSERT_EQ(::prlimit(client.process().pid(), RLIMIT_FSIZE, nullptr, &full), 0);
    full.rlim_cur = 16;
    ASSERT_EQ(::prlimit(client.process().pid(), RLIMIT_FSIZE, &full, nullptr), 0);
    ASSERT_TRUE(client.Signal(SIGTERM));
    EXPECT_EQ(client.WaitExit(), 1) << client.Transcript();
    EXPECT_EQ(client.Count("the account store was not saved at exit"), 1) << client.Transcript();
    const std::vector<Json::Value> stored = StoredAccounts(data.path());
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["info"]["username"], "甲");
}

}  // namespace
