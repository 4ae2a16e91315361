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

// A stored account whose text did not load.
struct FailedAccount {
    // Its place in data.o, 1 for the first account.
    int position = 0;
    // "username(server)" when the text still shows them, else empty.
    std::string name;
    // The file in the data folder its text was kept in; empty when it could
    // not be kept (data.o is then never saved over).
    std::string keptAs;
};

// The box for an account that did not load, naming it:
// "载入信息失败！（第2个帐号：甲(s1)）", or "载入信息失败！（第2个帐号）".
std::string AccountLoadFailedNotice(const FailedAccount& account);

// What LoadAccountStore found. The caller creates one session per document,
// in this order, appends the account tabs (AccountTabCaption), shows the
// selected account, and starts the resource version check in every case.
struct LoadedAccountStore {
    StoreVersions versions;
    // The account documents with their defaults applied, in account-array order.
    std::vector<Json::Value> documents;
    // The account to show: a valid index into `documents`, or -1 when there are none.
    int selectedIndex = -1;
    // Stored accounts that were left out, each one an AccountLoadFailedNotice box.
    std::vector<FailedAccount> failedAccounts;
    // The lines of err.o, and whether err.o was there (a crash to recover from).
    std::vector<std::string> crashRecords;
    bool crashRecoveryPending = false;
    // When data.o was there but gave no accounts at all (it did not decode,
    // or it is a folder): the name it was moved aside to (empty when it
    // could not be moved; the store then never overwrites it).
    bool dataFileBroken = false;
    std::string brokenDataFileMovedTo;
    // What went wrong beyond a missing file, for the log.
    std::vector<std::string> problems;
};

// What a save does with the login keys of accounts whose "savekey" is off.
enum class UnsavedKeys {
    // Emptied in the running documents too: the periodic save, the exit.
    DroppedFromMemory,
    // Left out of data.o only: the save that follows a new login, which the
    // account still has to use.
    KeptInMemory,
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

    // Once at start-up, before any account can log in, while this program
    // alone uses the data folder. Removes the temporary files of saves that
    // were cut short, reads and deletes err.o, reads data.o (its versions
    // count only when there is no ver.o) and ver.o. Nothing stored is ever
    // lost to a later save: a file that is not a file or does not decode is
    // moved aside ("<name>.broken-<local time>"), an account text that does
    // not load is kept in a file of its own, and a data.o that cannot be
    // read is left where it is and never saved over. `clock` gives the day
    // of month of a new session's server clock (the PC clock until the first
    // server time arrives) and the time in the names of the files kept aside.
    LoadedAccountStore LoadAccountStore(const Clock& clock);

    // Writes data.o and ver.o whole. For every account whose "set"."savekey"
    // is not on, "info"."flag" (the login key) is left out of data.o and, by
    // default, emptied in its own document first: the account cannot log in
    // again until a new login is captured. Each document is copied under its
    // owner's lock for a consistent snapshot. `selectedIndex` is the
    // selected account tab (-1: none). A data.o that is a symbolic link
    // stays one: the file it names is replaced. Safe to call from several
    // threads; the last save to finish wins.
    StoreSaveResult SaveAccountStore(const StoreVersions& versions,
                                     std::span<AccountDocumentOwner* const> accounts,
                                     int32_t selectedIndex,
                                     UnsavedKeys unsavedKeys = UnsavedKeys::DroppedFromMemory);
    // Writes ver.o alone (an update records its versions without touching
    // the accounts). Empty text on success, else what went wrong.
    std::string SaveVersions(const StoreVersions& versions);

  private:
    void LoadDataFile(const Clock& clock, bool versionFileExists, LoadedAccountStore& loaded);
    void LoadAccounts(const std::vector<std::string>& texts, const Clock& clock,
                      LoadedAccountStore& loaded);
    void KeepDataFile(std::string why, LoadedAccountStore& loaded);

    std::filesystem::path dataDir_;
    // Set at load when data.o holds accounts that were not loaded and could
    // not be kept elsewhere: saving over it would destroy the only copy.
    // Written before any save runs; `keepReason_` says why.
    std::atomic<bool> keepDataFile_{false};
    std::string keepReason_;
};

// The text an account document is stored as: compact JSON ending with a line feed.
std::string StoredAccountText(const Json::Value& document);

}  // namespace wz3
