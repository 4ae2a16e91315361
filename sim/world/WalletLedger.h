#pragma once

#include <json/value.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <string>

#include "world/PlayerModel.h"

namespace wz3::sim {

// The world's record of what each account gained and spent: the change of
// every wallet balance a player's own request made, by account and server
// day, under the names the client's day statistics use ("银两", "金砖",
// ...). A client that counted every reward and cost it was sent holds, per
// name, Rewards minus Costs equal to the world's sum. Changes the control
// port makes by hand are not the player's and are left out.
//
// With a file, each change is also appended to it as one JSON line
// {"account","day",<name>:change...} at once, so that the record outlives a
// world that is ended or killed and started again.
class WalletLedger {
  public:
    WalletLedger() = default;
    ~WalletLedger();
    WalletLedger(const WalletLedger&) = delete;
    WalletLedger& operator=(const WalletLedger&) = delete;

    // Appends to `path` from now on; an empty text when it opened.
    std::string AppendTo(const std::string& path);
    // The wallet of `account` went from `before` to `after` on server day
    // `day` ("YYYY-MM-DD"). Nothing changed: nothing recorded.
    void Record(const std::string& account, const std::string& day, const SimWallet& before,
                const SimWallet& after);
    // {account: {day: {name: sum}}} of what this world recorded.
    Json::Value Sums() const;

  private:
    mutable std::mutex mutex_;
    std::map<std::string, std::map<std::string, std::map<std::string, int64_t>>> sums_;
    std::FILE* file_ = nullptr;
};

}  // namespace wz3::sim
