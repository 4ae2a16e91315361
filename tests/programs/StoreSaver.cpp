// wz3-test-store-saver DIR N: saves an account store of N accounts into DIR
// over and over, as the program's periodic save does, until it is killed.
// It says "saving" once the first save is on the disk. The store tests kill
// it at random moments and load what it left.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "session/settings/AccountDocumentOwner.h"
#include "shell/store/AccountStore.h"

using namespace wz3;

namespace {

// An account as the program keeps it: a login record with its key kept,
// settings and a long log.
Json::Value Account(int number) {
    Json::Value document;
    document["info"]["username"] = "user" + std::to_string(number);
    document["info"]["server"] = "s1";
    document["info"]["flag"] = "key-" + std::to_string(number) + "-0123456789012345678901234567";
    document["set"]["savekey"] = true;
    for (int line = 0; line < 300; ++line)
        document["LOGLIST"].append("【01-01 08:00:00】 【副本】 第" + std::to_string(line) +
                                   "次战斗胜利,获得银币x" + std::to_string(line * 37 % 1000));
    return document;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: wz3-test-store-saver DIR N\n");
        return 2;
    }
    AccountStore store(argv[1]);
    std::vector<std::unique_ptr<LockedAccountDocument>> accounts;
    std::vector<AccountDocumentOwner*> owners;
    for (int i = 0; i < std::atoi(argv[2]); ++i) {
        accounts.push_back(std::make_unique<LockedAccountDocument>(Account(i)));
        owners.push_back(accounts.back().get());
    }
    for (int save = 1;; ++save) {
        for (auto& account : accounts)
            account->WithAccountDocument([&](Json::Value& d) { d["data"]["save"] = save; });
        const StoreSaveResult result = store.SaveAccountStore({}, owners, 0);
        if (!result.dataSaved) {
            for (const std::string& problem : result.problems)
                std::fprintf(stderr, "%s\n", problem.c_str());
            return 1;
        }
        if (save == 1) {
            std::puts("saving");
            std::fflush(stdout);
        }
    }
}
