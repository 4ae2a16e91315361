// wz3-test-store-saver DIR N: keeps an account store of N accounts in DIR and
// hands out processes that save it over and over, as the program's periodic
// save does, until they are killed. It saves once and says "ready"; each
// SIGUSR1 then starts a saving process ("saving <pid>"), and when that one
// has ended it says "ended <status>". SIGTERM ends it. Starting the savers
// from one process that is already up keeps each kill quick, also under the
// sanitizers.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "session/settings/AccountDocumentOwner.h"
#include "shell/store/AccountStore.h"

using namespace wz3;

namespace {

constexpr int kLogLines = 100;

// An account as the program keeps it: a login record with its key kept,
// settings and a long log.
Json::Value Account(int number) {
    Json::Value document;
    document["info"]["username"] = "user" + std::to_string(number);
    document["info"]["server"] = "s1";
    document["info"]["flag"] = "key-" + std::to_string(number) + "-0123456789012345678901234567";
    document["set"]["savekey"] = true;
    for (int line = 0; line < kLogLines; ++line)
        document["LOGLIST"].append("【01-01 08:00:00】 【副本】 第" + std::to_string(line) +
                                   "次战斗胜利,获得银币x" + std::to_string(line * 37 % 1000));
    return document;
}

class Saver {
  public:
    Saver(const char* dir, int accounts) : store_(dir) {
        for (int i = 0; i < accounts; ++i) {
            accounts_.push_back(std::make_unique<LockedAccountDocument>(Account(i)));
            owners_.push_back(accounts_.back().get());
        }
    }

    bool Save(int number) {
        for (auto& account : accounts_)
            account->WithAccountDocument([&](Json::Value& d) { d["data"]["save"] = number; });
        const StoreSaveResult result = store_.SaveAccountStore({}, owners_, 0);
        for (const std::string& problem : result.problems)
            std::fprintf(stderr, "%s\n", problem.c_str());
        return result.dataSaved;
    }

  private:
    AccountStore store_;
    std::vector<std::unique_ptr<LockedAccountDocument>> accounts_;
    std::vector<AccountDocumentOwner*> owners_;
};

void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: wz3-test-store-saver DIR N\n");
        return 2;
    }
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGUSR1);
    sigaddset(&signals, SIGTERM);
    sigprocmask(SIG_BLOCK, &signals, nullptr);

    Saver saver(argv[1], std::atoi(argv[2]));
    if (!saver.Save(0)) return 1;
    Say("ready");
    for (int round = 1;; ++round) {
        int signal = 0;
        sigwait(&signals, &signal);
        if (signal == SIGTERM) return 0;
        const pid_t child = ::fork();
        if (child < 0) return 1;
        if (child == 0) {
            for (int number = round * 1000;; ++number) {
                if (!saver.Save(number)) ::_exit(1);
            }
        }
        Say("saving " + std::to_string(child));
        int status = 0;
        ::waitpid(child, &status, 0);
        Say("ended " +
            std::to_string(WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status)));
    }
}
