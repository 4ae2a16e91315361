/*
 * Keeps running sums of wallet changes per account and day. Once a file is attached, it also
 * appends each non-empty change as a JSON line. kBalances maps each wallet field to its statistics
 * name, and one mutex covers both the sums and the file.
 */
#include "world/WalletLedger.h"

#include <cerrno>
#include <cstring>

#include "protocol/Json.h"

namespace wz3::sim {

namespace {

// The wallet's balances with the client's statistics names.
struct Balance {
    const char* name;
    int64_t SimWallet::*member;
};

constexpr Balance kBalances[] = {
    {"银两", &SimWallet::copper}, {"金砖", &SimWallet::gold},   {"礼券", &SimWallet::gift},
    {"绑定金砖", &SimWallet::inter}, {"玉石", &SimWallet::jade}, {"捐献", &SimWallet::donate},
    {"勋章", &SimWallet::honour},
};

}  // namespace

WalletLedger::~WalletLedger() {
    if (file_) std::fclose(file_);
}

std::string WalletLedger::AppendTo(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "a");
    // The file is opened before the lock is taken, so a failed open keeps the previous file in use
    // and returns the reason.
    if (!file) return "cannot open the ledger " + path + ": " + std::strerror(errno);
    std::lock_guard lock(mutex_);
    if (file_) std::fclose(file_);
    file_ = file;
    return "";
}

void WalletLedger::Record(const std::string& account, const std::string& day,
                          const SimWallet& before, const SimWallet& after) {
    Json::Value line(Json::objectValue);
    std::lock_guard lock(mutex_);
    for (const Balance& balance : kBalances) {
        // Example: copper going from 100 to 70 with gold unchanged adds -30 under "银两", and gold
        // is left out of both the sums and the line.
        const int64_t change = after.*balance.member - before.*balance.member;
        if (change == 0) continue;
        sums_[account][day][balance.name] += change;
        line[balance.name] = Json::Int64(change);
    }
    // The sums are kept even without a file. An empty line means no balance changed, and nothing
    // is written.
    if (line.empty() || !file_) return;
    line["account"] = account;
    line["day"] = day;
    // One write per line, flushed at once: a world killed a moment later
    // has still recorded it.
    const std::string text = JsonCompact(line) + "\n";
    std::fwrite(text.data(), 1, text.size(), file_);
    std::fflush(file_);
}

Json::Value WalletLedger::Sums() const {
    Json::Value sums(Json::objectValue);
    std::lock_guard lock(mutex_);
    for (const auto& [account, days] : sums_)
        for (const auto& [day, names] : days)
            for (const auto& [name, sum] : names) sums[account][day][name] = Json::Int64(sum);
    return sums;
}

}  // namespace wz3::sim
