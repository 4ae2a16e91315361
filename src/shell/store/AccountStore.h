#pragma once

#include "session/settings/AccountDocumentOwner.h"
#include "shell/store/StoreVersions.h"

#include <json/value.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wz3 {

class Clock;

// Shown once for every stored account whose text does not load.
inline constexpr std::string_view kAccountLoadFailedMessage = "载入信息失败！";

// What LoadAccountStore found. The caller creates one session per document,
// in this order, appends the account tabs (AccountTabCaption), shows the
// selected account, and starts the resource version check in every case.
struct LoadedAccountStore {
    StoreVersions versions;
    // The account documents with their defaults applied, in account-array order.
    std::vector<Json::Value> documents;
    // The account to show: a valid index into `documents`, or -1 when there are none.
    int selectedIndex = -1;
    // Stored accounts that were dropped, each one a kAccountLoadFailedMessage box.
    int failedAccounts = 0;
    // The lines of err.o, and whether err.o was there (a crash to recover from).
    std::vector<std::string> crashRecords;
    bool crashRecoveryPending = false;
    // When data.o did not decompress or parse: the name it was moved aside to
    // (empty when it could not be moved; the store then never overwrites it).
    bool dataFileBroken = false;
    std::string brokenDataFileMovedTo;
    // What went wrong beyond a missing file, for the log.
    std::vector<std::string> problems;
};

struct StoreSaveResult {
    bool dataSaved = false;
    bool versionsSaved = false;
    // What went wrong, for the log; the files that were not saved are as they were.
    std::vector<std::string> problems;
};

// The account store: data.o (the accounts, the resource versions and the
// selected account), ver.o (the versions alone, so an update can record them
// without touching the accounts) and err.o (the crash records), all in one
// data folder.
class AccountStore {
  public:
    explicit AccountStore(std::filesystem::path dataDir);

    const std::filesystem::path& DataDir() const { return dataDir_; }
    std::filesystem::path DataFilePath() const { return dataDir_ / "data.o"; }
    std::filesystem::path VersionFilePath() const { return dataDir_ / "ver.o"; }
    std::filesystem::path CrashFilePath() const { return dataDir_ / "err.o"; }

    // Once at start-up, before any account can log in. Reads and deletes
    // err.o, reads data.o (its versions count only when there is no ver.o)
    // and ver.o. `clock` gives the day of month of a new session's server
    // clock (the PC clock until the first server time arrives) and the time
    // in the name of a broken data.o moved aside.
    LoadedAccountStore LoadAccountStore(const Clock& clock);

    // Writes data.o and ver.o whole. For every account whose "set"."savekey"
    // is not on, "info"."flag" (the login key) is emptied in its own document
    // first: the account cannot log in again until a new login is captured.
    // Each document is copied under its owner's lock for a consistent
    // snapshot. `selectedIndex` is the selected account tab (-1: none).
    // Safe to call from several threads; the last save to finish wins.
    StoreSaveResult SaveAccountStore(const StoreVersions& versions,
                                     std::span<AccountDocumentOwner* const> accounts,
                                     int32_t selectedIndex);

  private:
    std::filesystem::path dataDir_;
    // Set when a broken data.o could not be moved aside: saving over it
    // would destroy the only copy of the accounts.
    std::atomic<bool> keepDataFile_{false};
};

// The text an account document is stored as: compact JSON ending with a line feed.
std::string StoredAccountText(const Json::Value& document);

}  // namespace wz3
