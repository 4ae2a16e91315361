// A saving process killed with SIGKILL at random moments, hundreds of times:
// after each kill the store loads whole, owner-only, and the temporaries of
// the save that was cut short do not pile up.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>
#include <thread>

#include "protocol/Clock.h"
#include "session/settings/AccountDocument.h"
#include "shell/ChildProcess.h"
#include "shell/store/AccountStore.h"
#include "shell/store/StoreTestFolder.h"
#include "support/BuiltPrograms.h"

using namespace wz3;

namespace {

constexpr int kAccounts = 8;
constexpr int kKills = 200;
// The kills fall anywhere in a few saves' time.
constexpr int kLongestWaitUs = 40000;

class KilledSave : public StoreTestFolder {
  protected:
    int Temporaries() const {
        int count = 0;
        for (const std::string& name : Files()) count += name.find(".tmp-") != std::string::npos;
        return count;
    }
    unsigned Mode(std::string_view name) const {
        struct stat status {};
        ::stat(Path(name).c_str(), &status);
        return status.st_mode & 0777;
    }
};

TEST_F(KilledSave, TheStoreLoadsWholeAfterEveryKill) {
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> waitUs(0, kLongestWaitUs);
    ManualClock clock;
    ChildProcess savers;
    ASSERT_EQ(
        savers.Start({test::BuiltProgram("wz3-test-store-saver"), dir.string(), std::to_string(kAccounts)},
                     true),
        "");
    ASSERT_EQ(savers.ReadLine(20000), "ready");
    int cutShort = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        ASSERT_EQ(::kill(savers.pid(), SIGUSR1), 0);
        const std::optional<std::string> saving = savers.ReadLine(20000);
        ASSERT_TRUE(saving && saving->rfind("saving ", 0) == 0) << saving.value_or("nothing");
        std::this_thread::sleep_for(std::chrono::microseconds(waitUs(random)));
        ASSERT_EQ(::kill(std::stoi(saving->substr(7)), SIGKILL), 0);
        ASSERT_EQ(savers.ReadLine(20000), "ended " + std::to_string(128 + SIGKILL));

        // At most the one save that was cut short left something behind.
        const int left = Temporaries();
        ASSERT_LE(left, 1);
        cutShort += left > 0;

        const LoadedAccountStore loaded = AccountStore(dir).LoadAccountStore(clock);
        ASSERT_EQ(loaded.documents.size(), size_t(kAccounts));
        for (int i = 0; i < kAccounts; ++i) {
            EXPECT_EQ(AccountTabCaption(loaded.documents[size_t(i)]),
                      "user" + std::to_string(i) + "(s1)");
            EXPECT_EQ(loaded.documents[size_t(i)]["LOGLIST"].size(), 100u);
        }
        EXPECT_TRUE(loaded.failedAccounts.empty());
        EXPECT_FALSE(loaded.dataFileBroken);
        EXPECT_EQ(Mode("data.o"), 0600u);
        EXPECT_EQ(Mode("ver.o"), 0600u);
        // The start removes them.
        ASSERT_EQ(Temporaries(), 0);
    }
    savers.Terminate();
    std::cout << "kills that cut a save short: " << cutShort << " of " << kKills << "\n";
}

}  // namespace
