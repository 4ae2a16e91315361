#pragma once

#include <json/value.h>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "world/PlayerModel.h"

namespace wz3::sim {

// A game account: the name the player logs in with on one server, the login
// key the game's web page hands out (only the newest one is accepted) with
// its timestamp, and the character, when one has been created.
struct SimAccount {
    std::string username;
    std::string server;
    std::string key;
    std::string timestamp;  // decimal text
    bool hasRole = true;
    SimPlayer player;

    // "username.server", as the login requests name the account.
    std::string AccountText() const { return username + "." + server; }
};

enum class LoginOutcome { Accepted, Refused };

struct LoginResult {
    LoginOutcome outcome = LoginOutcome::Refused;
    // The connection that held the account until now (0: none): it is told
    // that the account logged in elsewhere.
    uint32_t replaced = 0;
};

enum class NameOutcome { Set, Taken, Invalid, NotLoggedIn };

// The accounts of the world and which connection each is logged in on. The
// module handlers use it on the world strand, the control port and the demo
// set-up from their own threads, so it keeps its own lock.
class AccountBook {
  public:
    static constexpr size_t kKeyLength = 32;
    static constexpr size_t kLongestName = 24;

    // Adds the account, or replaces the one with the same username and server.
    void Put(SimAccount account);
    // Hands out a new login key; the old one is refused from now on.
    bool SetKey(const std::string& accountText, std::string key, std::string timestamp);
    std::optional<SimAccount> Find(const std::string& accountText) const;
    std::vector<SimAccount> All() const;
    // The accounts of one server, in the order they were added.
    std::vector<SimAccount> OnServer(const std::string& server) const;

    // "10_4": true when the account exists and has a character.
    bool HasRole(const std::string& accountText) const;
    // "10_2": accepted only for an account with a character and its current
    // key; the connection then holds the account.
    LoginResult Login(uint32_t connection, const std::string& accountText, const std::string& key);
    // The account logged in on `connection`, read or changed under the lock;
    // false when none is.
    bool WithAccount(uint32_t connection, const std::function<void(SimAccount&)>& use);
    // The account `accountText` read or changed under the lock; false when
    // there is none.
    bool Change(const std::string& accountText, const std::function<void(SimAccount&)>& use);
    bool IsOnline(const std::string& accountText) const;
    // The connection the account is logged in on; 0 when it is not.
    uint32_t ConnectionOf(const std::string& accountText) const;
    // "10_8": a name no other character carries and no one reserved.
    NameOutcome SetName(uint32_t connection, const std::string& name);
    // Makes a name count as taken (names of the game's own characters).
    void ReserveName(std::string name);
    // The connection closed: its account is no longer logged in there.
    void ConnectionClosed(uint32_t connection);
    // Told, under the book's lock, of each wallet a WithAccount changed,
    // with the balances it had before.
    using WalletWatcher = std::function<void(const SimAccount& after, const SimWallet& before)>;
    void SetWalletWatcher(WalletWatcher watcher);

  private:
    bool NameTakenLocked(const std::string& name, const std::string& exceptAccount) const;

    mutable std::mutex mutex_;
    std::vector<SimAccount> accounts_;
    std::map<std::string, uint32_t> onlineOn_;  // account text -> connection
    std::set<std::string> reserved_;
    WalletWatcher walletWatcher_;
};

// A fresh login key: kKeyLength letters and digits from the system's random
// source.
std::string NewLoginKey();

// The login record a client imports for an account: the "info" object with
// "username", "server", "flag" (the key), "time", "serverIP", "serverPort".
Json::Value LoginRecord(const SimAccount& account, const std::string& host, uint16_t port);

// The demo world's accounts "demo1" ... "demoN" on server "s1", each with a
// named character of a different level and a fresh key stamped `nowSec`.
void AddDemoAccounts(AccountBook& book, int count, int64_t nowSec);

}  // namespace wz3::sim
