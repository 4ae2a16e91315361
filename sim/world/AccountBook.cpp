/*
 * Keeps the simulated world's accounts in one locked list and records which connection each
 * logged-in account is on. Login checks the account's key and moves the account onto its
 * connection, and ConnectionClosed drops all of a connection's accounts. WithAccount and SetName
 * reach an account through its connection. Accounts are matched by AccountText throughout. The
 * free functions below make login keys, the login record handed to a client and a set of demo
 * accounts.
 */
#include "world/AccountBook.h"

#include <algorithm>
#include <map>
#include <random>

namespace wz3::sim {

namespace {

// Characters of the demo world; more accounts than names reuse them with a
// number.
constexpr const char* kDemoNames[] = {"赵云", "黄忠", "马超", "张飞",
                                      "魏延", "姜维", "法正", "庞统"};

}  // namespace

// An account whose AccountText is already held replaces the old one wholesale and keeps its place
// in the list.
void AccountBook::Put(SimAccount account) {
    std::lock_guard lock(mutex_);
    for (SimAccount& held : accounts_) {
        if (held.AccountText() == account.AccountText()) {
            held = std::move(account);
            return;
        }
    }
    accounts_.push_back(std::move(account));
}

// Returns false when no account matches. Online state is not touched, so a session that is already
// logged in stays on.
bool AccountBook::SetKey(const std::string& accountText, std::string key, std::string timestamp) {
    std::lock_guard lock(mutex_);
    for (SimAccount& held : accounts_) {
        if (held.AccountText() != accountText) continue;
        held.key = std::move(key);
        held.timestamp = std::move(timestamp);
        return true;
    }
    return false;
}

// Returns a copy, so later changes in the book do not reach it.
std::optional<SimAccount> AccountBook::Find(const std::string& accountText) const {
    std::lock_guard lock(mutex_);
    for (const SimAccount& held : accounts_) {
        if (held.AccountText() == accountText) return held;
    }
    return std::nullopt;
}

std::vector<SimAccount> AccountBook::All() const {
    std::lock_guard lock(mutex_);
    return accounts_;
}

// Matches on the server field only.
std::vector<SimAccount> AccountBook::OnServer(const std::string& server) const {
    std::lock_guard lock(mutex_);
    std::vector<SimAccount> found;
    for (const SimAccount& held : accounts_) {
        if (held.server == server) found.push_back(held);
    }
    return found;
}

// An unknown account counts as having no role.
bool AccountBook::HasRole(const std::string& accountText) const {
    std::lock_guard lock(mutex_);
    for (const SimAccount& held : accounts_) {
        if (held.AccountText() == accountText) return held.hasRole;
    }
    return false;
}

// A refused login returns the default result and changes nothing. This covers an unknown account,
// an account with no role, and a key that is empty or differs.
LoginResult AccountBook::Login(uint32_t connection, const std::string& accountText,
                               const std::string& key) {
    std::lock_guard lock(mutex_);
    LoginResult result;
    const auto held = std::find_if(accounts_.begin(), accounts_.end(), [&](const SimAccount& a) {
        return a.AccountText() == accountText;
    });
    if (held == accounts_.end() || !held->hasRole || key.empty() || key != held->key) return result;
    result.outcome = LoginOutcome::Accepted;
    // One connection holds one account: logging in as another lets go of the first.
    for (auto it = onlineOn_.begin(); it != onlineOn_.end();) {
        it = it->second == connection ? onlineOn_.erase(it) : std::next(it);
    }
    // A new entry starts at 0, which means no connection. An account on connection 5 that logs in
    // on 7 reports replaced 5 and moves to 7. Logging in again on 7 reports nothing.
    uint32_t& on = onlineOn_[accountText];
    if (on != 0 && on != connection) result.replaced = on;
    on = connection;
    return result;
}

void AccountBook::SetWalletWatcher(WalletWatcher watcher) {
    std::lock_guard lock(mutex_);
    walletWatcher_ = std::move(watcher);
}

// The wallet is copied before use runs so that the watcher sees both states. The watcher runs
// while the book's lock is held.
bool AccountBook::WithAccount(uint32_t connection, const std::function<void(SimAccount&)>& use) {
    std::lock_guard lock(mutex_);
    for (const auto& [text, on] : onlineOn_) {
        if (on != connection) continue;
        for (SimAccount& held : accounts_) {
            if (held.AccountText() == text) {
                const SimWallet before = held.player.wallet;
                use(held);
                if (walletWatcher_) walletWatcher_(held, before);
                return true;
            }
        }
    }
    return false;
}

// Unlike WithAccount, this needs no login and never calls the wallet watcher.
bool AccountBook::Change(const std::string& accountText,
                         const std::function<void(SimAccount&)>& use) {
    std::lock_guard lock(mutex_);
    for (SimAccount& held : accounts_) {
        if (held.AccountText() == accountText) {
            use(held);
            return true;
        }
    }
    return false;
}

bool AccountBook::IsOnline(const std::string& accountText) const {
    std::lock_guard lock(mutex_);
    return onlineOn_.count(accountText) != 0;
}

// Returns 0 for an account that is not online.
uint32_t AccountBook::ConnectionOf(const std::string& accountText) const {
    std::lock_guard lock(mutex_);
    auto found = onlineOn_.find(accountText);
    return found == onlineOn_.end() ? 0 : found->second;
}

// The caller holds mutex_. A reserved name is taken for everyone. The account named by
// exceptAccount is skipped, so an account may set the name it already has.
bool AccountBook::NameTakenLocked(const std::string& name, const std::string& exceptAccount) const {
    if (reserved_.count(name)) return true;
    return std::any_of(accounts_.begin(), accounts_.end(), [&](const SimAccount& a) {
        return a.AccountText() != exceptAccount && a.player.name == name;
    });
}

// The text checks run before locking, and the length counts bytes of the string. An empty name or
// one of only spaces, tabs or line breaks is Invalid.
NameOutcome AccountBook::SetName(uint32_t connection, const std::string& name) {
    if (name.empty() || name.size() > kLongestName ||
        name.find_first_not_of(" \t\r\n") == std::string::npos)
        return NameOutcome::Invalid;
    std::lock_guard lock(mutex_);
    // Looks for the account on this connection. With none, even a valid name gets NotLoggedIn.
    for (const auto& [text, on] : onlineOn_) {
        if (on != connection) continue;
        if (NameTakenLocked(name, text)) return NameOutcome::Taken;
        for (SimAccount& held : accounts_) {
            if (held.AccountText() == text) held.player.name = name;
        }
        return NameOutcome::Set;
    }
    return NameOutcome::NotLoggedIn;
}

void AccountBook::ReserveName(std::string name) {
    std::lock_guard lock(mutex_);
    reserved_.insert(std::move(name));
}

// Logs out every account on the connection, and the accounts themselves stay in the book.
void AccountBook::ConnectionClosed(uint32_t connection) {
    std::lock_guard lock(mutex_);
    for (auto it = onlineOn_.begin(); it != onlineOn_.end();) {
        it = it->second == connection ? onlineOn_.erase(it) : std::next(it);
    }
}

std::string NewLoginKey() {
    static constexpr char kAlphabet[] =
        "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::random_device source;
    // sizeof counts the terminating NUL, so the last index is sizeof minus 2: 61 for the 62
    // characters.
    std::uniform_int_distribution<size_t> pick(0, sizeof kAlphabet - 2);
    std::string key;
    for (size_t i = 0; i < AccountBook::kKeyLength; ++i) key += kAlphabet[pick(source)];
    return key;
}

// The key goes out as "flag" and the port as text.
Json::Value LoginRecord(const SimAccount& account, const std::string& host, uint16_t port) {
    Json::Value info(Json::objectValue);
    info["username"] = account.username;
    info["server"] = account.server;
    info["flag"] = account.key;
    info["time"] = account.timestamp;
    info["serverIP"] = host;
    info["serverPort"] = std::to_string(port);
    return info;
}

void AddDemoAccounts(AccountBook& book, int count, int64_t nowSec) {
    constexpr int kNames = int(std::size(kDemoNames));
    // A game's corps has a cap. The demo accounts past it stay out of corps,
    // so that a corps member list, which every member's client keeps, does
    // not grow with the server.
    constexpr int kMostCorpsMembers = 50;
    std::map<int64_t, int> corpsMembers;
    for (int i = 0; i < count; ++i) {
        SimAccount account;
        // Usernames run demo1, demo2 and so on, all on server s1 with the same timestamp.
        account.username = "demo" + std::to_string(i + 1);
        account.server = "s1";
        account.key = NewLoginKey();
        account.timestamp = std::to_string(nowSec);
        // Names cycle through the list with a round number from the second round on: i=0 gives the
        // first name, i=8 the first name with 2, and i=17 the second name with 3.
        std::string name = kDemoNames[i % kNames];
        if (i >= kNames) name += std::to_string(i / kNames + 1);
        // Levels from 30 up, so the demo accounts are past the newcomer steps.
        account.player = MakePlayer(10001 + i, std::move(name), 30 + (i * 7) % 60, 20260301);
        SimPlayer& player = account.player;
        // Members are counted per corps in creation order. The 51st and later members of a corps
        // lose both its id and its name.
        if (player.corpsId != 0 && ++corpsMembers[player.corpsId] > kMostCorpsMembers) {
            player.corpsId = 0;
            player.corpsName.clear();
        }
        book.Put(std::move(account));
    }
}

}  // namespace wz3::sim
