#include "shell/store/AccountStore.h"

#include "protocol/AtomicFile.h"
#include "protocol/Clock.h"
#include "protocol/FileRead.h"
#include "protocol/Json.h"
#include "session/settings/AccountDocument.h"
#include "session/settings/SettingsDefaults.h"
#include "shell/store/CrashRecords.h"
#include "shell/store/DataFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>
#include <system_error>

namespace wz3 {

namespace {

namespace fs = std::filesystem;

// data.o and ver.o are the user's files: a link to a file kept elsewhere
// stays a link. All three hold nothing for other users' eyes.
constexpr AtomicWriteOptions kStoreFile{.ownerOnly = true, .followSymlink = true};

// Whether anything is at `path`, a link that points nowhere included.
bool Occupied(const fs::path& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

std::tm LocalNow(const Clock& clock) {
    return clock.LocalTime(std::time_t(clock.WallMs() / 1000));
}

// "data.o.broken-20260101-083000", with "-2", "-3", ... when that name is taken.
fs::path FreeBrokenName(const fs::path& file, const std::tm& now) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", now.tm_year + 1900,
                  now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec);
    const std::string base = file.filename().string() + ".broken-" + stamp;
    fs::path candidate = file.parent_path() / base;
    for (int n = 2; Occupied(candidate); ++n)
        candidate = file.parent_path() / (base + "-" + std::to_string(n));
    return candidate;
}

// Moves `file` aside under its broken name; the new name, or empty with
// `error` set.
fs::path MoveAside(const fs::path& file, const Clock& clock, std::string& error) {
    const fs::path aside = FreeBrokenName(file, LocalNow(clock));
    std::error_code ec;
    fs::rename(file, aside, ec);
    if (ec) {
        error = ec.message();
        return {};
    }
    return aside;
}

// ver.o and err.o that cannot be used are moved out of the way and reported;
// the program goes on as if they were missing.
void SetAside(const fs::path& file, const std::string& why, const Clock& clock,
              LoadedAccountStore& loaded) {
    std::string error;
    const fs::path aside = MoveAside(file, clock, error);
    loaded.problems.push_back(why + (aside.empty() ? "; it cannot be moved aside: " + error
                                                   : "; moved aside to " + aside.string()));
}

// The text of a usable file; nothing (reported, the file moved aside) when
// something is there that cannot be read.
std::optional<std::string> ReadSmallFile(const fs::path& file, const Clock& clock,
                                         LoadedAccountStore& loaded) {
    FileRead read = ReadRegularFile(file);
    switch (read.outcome) {
        case FileReadOutcome::Read:
            return std::move(read.bytes);
        case FileReadOutcome::Missing:
            return std::nullopt;
        default:
            SetAside(file, read.error, clock, loaded);
            return std::nullopt;
    }
}

void ReadCrashFile(const fs::path& path, const Clock& clock, LoadedAccountStore& loaded) {
    const std::optional<std::string> text = ReadSmallFile(path, clock, loaded);
    if (!text) return;
    loaded.crashRecords = SplitCrashRecordLines(*text);
    loaded.crashRecoveryPending = true;
    std::error_code error;
    if (!fs::remove(path, error) && error)
        loaded.problems.push_back("cannot delete " + path.string() + ": " + error.message());
}

// The quoted text after `"member":` in text that is not JSON, if it is there.
std::string QuotedMemberOf(std::string_view text, std::string_view member) {
    const std::string key = "\"" + std::string(member) + "\"";
    size_t at = text.find(key);
    if (at == std::string_view::npos) return {};
    at += key.size();
    while (at < text.size() && (text[at] == ' ' || text[at] == ':')) ++at;
    if (at >= text.size() || text[at] != '"') return {};
    const size_t end = text.find('"', at + 1);
    if (end == std::string_view::npos) return {};
    return std::string(text.substr(at + 1, end - at - 1));
}

// "username(server)" of an account text that did not load, when it shows them.
std::string ReadableAccountName(const std::string& text) {
    const Json::Value document = ParseJson(text);
    std::string user, server;
    if (document.isObject()) {
        user = TextOf(FindPath(document, {"info", "username"}));
        server = TextOf(FindPath(document, {"info", "server"}));
    } else {
        user = QuotedMemberOf(text, "username");
        server = QuotedMemberOf(text, "server");
    }
    if (user.empty()) return {};
    return user + "(" + server + ")";
}

void DropLoginKey(Json::Value& document) {
    const Json::Value& info = FindPath(document, {"info"});
    if (info.isNull() || info.isObject()) MakePath(document, {"info", "flag"}) = "";
}

// Writes a document whose login key is not kept. The key is blanked for the
// writing and put back, instead of the whole document being copied: at a
// thousand accounts with full logs the copies were hundreds of megabytes.
void StageWithoutKey(DataFileWriter& writer, Json::Value& document) {
    if (!document.isObject()) {
        Json::Value copy = document;
        DropLoginKey(copy);
        writer.StageAccount(copy);
        return;
    }
    const bool hadInfo = document.isMember("info");
    Json::Value info = hadInfo ? document["info"] : Json::Value();
    DropLoginKey(document);
    auto restore = [&] {
        if (hadInfo) {
            document["info"] = std::move(info);
        } else {
            document.removeMember("info");
        }
    };
    try {
        writer.StageAccount(document);
        restore();
    } catch (...) {
        restore();
        throw;
    }
}

void RemoveInterruptedSavesOf(const fs::path& file, LoadedAccountStore& loaded) {
    for (const fs::path& removed : RemoveInterruptedSaves(file, kStoreFile.followSymlink))
        loaded.problems.push_back("removed " + removed.string() +
                                  ", left by a save that was cut short");
}

}  // namespace

std::string AccountLoadFailedNotice(const FailedAccount& account) {
    std::string text = std::string(kAccountLoadFailedMessage) + "（第" +
                       std::to_string(account.position) + "个帐号";
    if (!account.name.empty()) text += "：" + account.name;
    return text + "）";
}

std::string StoredAccountText(const Json::Value& document) {
    return JsonCompact(document) + "\n";
}

AccountStore::AccountStore(std::filesystem::path dataDir) : dataDir_(std::move(dataDir)) {}

LoadedAccountStore AccountStore::LoadAccountStore(const Clock& clock) {
    LoadedAccountStore loaded;
    for (const fs::path& file : {DataFilePath(), VersionFilePath(), CrashFilePath()})
        RemoveInterruptedSavesOf(file, loaded);
    ReadCrashFile(CrashFilePath(), clock, loaded);

    const std::optional<std::string> versionFile = ReadSmallFile(VersionFilePath(), clock, loaded);
    LoadDataFile(clock, versionFile.has_value(), loaded);
    if (versionFile) DecodeVersionFile(*versionFile, loaded.versions);
    return loaded;
}

void AccountStore::LoadDataFile(const Clock& clock, bool versionFileExists,
                                LoadedAccountStore& loaded) {
    const fs::path dataFile = DataFilePath();
    FileRead read = ReadRegularFile(dataFile);
    std::string problem;
    std::optional<DataFileContent> content;
    switch (read.outcome) {
        case FileReadOutcome::Missing:
            return;
        case FileReadOutcome::Read:
            content = DecodeDataFile(read.bytes, &problem);
            problem = dataFile.string() + " " + problem;
            break;
        case FileReadOutcome::NotAFile:
            problem = read.error;
            break;
        default:
            // It may be whole: a later start, once it can be read, loads it.
            KeepDataFile(read.error + "; it is kept and not saved over", loaded);
            return;
    }
    if (!content) {
        // Never build accounts from bytes that do not decode, and never let
        // a later save replace the only copy of them.
        loaded.dataFileBroken = true;
        std::string error;
        const fs::path aside = MoveAside(dataFile, clock, error);
        if (aside.empty()) {
            KeepDataFile(problem + " and cannot be moved aside (" + error +
                             "); it is kept and not saved over",
                         loaded);
        } else {
            loaded.brokenDataFileMovedTo = aside.filename().string();
            loaded.problems.push_back(problem + "; moved aside to " + aside.string());
        }
        return;
    }
    if (!versionFileExists) {
        loaded.versions.mainMovieVersion = content->mainMovieVersion;
        loaded.versions.dataVersion = content->dataVersion;
    }
    LoadAccounts(content->accountTexts, clock, loaded);
    if (!loaded.documents.empty()) {
        int index = content->selectedIndex;
        if (index < 0 || index >= int(loaded.documents.size())) index = 0;
        loaded.selectedIndex = index;
    }
}

void AccountStore::LoadAccounts(const std::vector<std::string>& texts, const Clock& clock,
                                LoadedAccountStore& loaded) {
    const std::tm now = LocalNow(clock);
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::string& text = texts[i];
        Json::Value document;
        // An empty text would make an account of defaults alone, with no
        // login record: it counts as a text that does not load.
        if (!text.empty() && ApplySettingsDefaults(document, text, now.tm_mday)) {
            loaded.documents.push_back(std::move(document));
            continue;
        }
        FailedAccount failed{int(i) + 1, ReadableAccountName(text), {}};
        // The next save leaves the account out of data.o: its text goes to a
        // file of its own first (it may hold a login key: owner only).
        const fs::path kept =
            FreeBrokenName(dataDir_ / ("data.o.account-" + std::to_string(failed.position)), now);
        const std::string error = WriteFileAtomically(kept, text, {.ownerOnly = true});
        const std::string which = "account " + std::to_string(failed.position) + " of " +
                                  DataFilePath().string() +
                                  (failed.name.empty() ? "" : " (" + failed.name + ")");
        if (error.empty()) {
            failed.keptAs = kept.filename().string();
            loaded.problems.push_back(which + " does not load; its text is kept in " +
                                      kept.string());
        } else {
            KeepDataFile(which + " does not load and its text cannot be kept elsewhere (" + error +
                             "); data.o is kept and not saved over",
                         loaded);
        }
        loaded.failedAccounts.push_back(std::move(failed));
    }
}

void AccountStore::KeepDataFile(std::string why, LoadedAccountStore& loaded) {
    loaded.problems.push_back(why);
    keepReason_ = std::move(why);
    keepDataFile_ = true;
}

StoreSaveResult AccountStore::SaveAccountStore(const StoreVersions& versions,
                                               std::span<AccountDocumentOwner* const> accounts,
                                               int32_t selectedIndex, UnsavedKeys unsavedKeys) {
    StoreSaveResult result;

    // Each document is written as text under its owner's lock and
    // compressed after the lock is let go.
    const auto present = std::count_if(accounts.begin(), accounts.end(),
                                       [](AccountDocumentOwner* account) { return account; });
    DataFileWriter writer(versions, int32_t(present));
    for (AccountDocumentOwner* account : accounts) {
        if (!account) continue;
        bool staged = false;
        account->WithStoredDocument([&](Json::Value& document) {
            staged = true;
            const bool dropKey = !SettingOn(document, "", "savekey");
            if (dropKey && unsavedKeys == UnsavedKeys::DroppedFromMemory) DropLoginKey(document);
            if (dropKey)
                StageWithoutKey(writer, document);
            else
                writer.StageAccount(document);
        });
        if (staged) writer.CommitAccount();  // else the count falls short: no save
    }

    const fs::path dataFile = DataFilePath();
    if (keepDataFile_) {
        result.problems.push_back("the accounts are not saved: " + keepReason_);
    } else {
        std::string bytes = writer.Finish(selectedIndex);
        std::string problem = bytes.empty() ? "cannot compress the account store"
                                            : WriteFileAtomically(dataFile, bytes, kStoreFile);
        if (problem.empty())
            result.dataSaved = true;
        else
            result.problems.push_back(problem);
    }

    std::string problem = SaveVersions(versions);
    if (problem.empty())
        result.versionsSaved = true;
    else
        result.problems.push_back(problem);
    return result;
}

std::string AccountStore::SaveVersions(const StoreVersions& versions) {
    return WriteFileAtomically(VersionFilePath(), EncodeVersionFile(versions), kStoreFile);
}

}  // namespace wz3
