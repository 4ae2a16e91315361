#include "shell/store/AccountStore.h"

#include "protocol/AtomicFile.h"
#include "protocol/Clock.h"
#include "protocol/Json.h"
#include "session/settings/AccountDocument.h"
#include "session/settings/SettingsDefaults.h"
#include "shell/store/CrashRecords.h"
#include "shell/store/DataFile.h"

#include <cstdio>
#include <ctime>
#include <system_error>

namespace wz3 {

namespace {

namespace fs = std::filesystem;

bool FileExists(const fs::path& path) {
    std::error_code error;
    return fs::exists(path, error);
}

std::tm LocalNow(const Clock& clock) {
    return clock.LocalTime(std::time_t(clock.WallMs() / 1000));
}

// "data.o.broken-20260101-083000", with "-2", "-3", ... when that name is taken.
fs::path FreeBrokenName(const fs::path& dataFile, const std::tm& now) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", now.tm_year + 1900,
                  now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec);
    const std::string base = dataFile.filename().string() + ".broken-" + stamp;
    fs::path candidate = dataFile.parent_path() / base;
    for (int n = 2; FileExists(candidate); ++n)
        candidate = dataFile.parent_path() / (base + "-" + std::to_string(n));
    return candidate;
}

void ReadCrashFile(const fs::path& path, LoadedAccountStore& loaded) {
    if (!FileExists(path)) return;
    std::string text;
    if (!ReadWholeFile(path, text)) return;  // unreadable counts as missing
    loaded.crashRecords = SplitCrashRecordLines(text);
    loaded.crashRecoveryPending = true;
    std::error_code error;
    if (!fs::remove(path, error) && error)
        loaded.problems.push_back("cannot delete " + path.string() + ": " + error.message());
}

}  // namespace

std::string StoredAccountText(const Json::Value& document) {
    return JsonCompact(document) + "\n";
}

AccountStore::AccountStore(std::filesystem::path dataDir) : dataDir_(std::move(dataDir)) {}

LoadedAccountStore AccountStore::LoadAccountStore(const Clock& clock) {
    LoadedAccountStore loaded;
    ReadCrashFile(CrashFilePath(), loaded);

    const bool versionFileExists = FileExists(VersionFilePath());

    std::string bytes;
    const fs::path dataFile = DataFilePath();
    if (FileExists(dataFile) && ReadWholeFile(dataFile, bytes)) {
        std::optional<DataFileContent> content = DecodeDataFile(bytes);
        if (!content) {
            // Never build accounts from bytes that do not decode, and never
            // let a later save replace the only copy of them.
            loaded.dataFileBroken = true;
            fs::path aside = FreeBrokenName(dataFile, LocalNow(clock));
            std::error_code error;
            fs::rename(dataFile, aside, error);
            if (error) {
                keepDataFile_ = true;
                loaded.problems.push_back(dataFile.string() +
                                          " does not decompress and cannot be moved aside (" +
                                          error.message() + "); it is kept and not saved over");
            } else {
                loaded.brokenDataFileMovedTo = aside.filename().string();
                loaded.problems.push_back(dataFile.string() +
                                          " does not decompress; moved aside to " + aside.string());
            }
        } else {
            if (!versionFileExists) {
                loaded.versions.mainMovieVersion = content->mainMovieVersion;
                loaded.versions.dataVersion = content->dataVersion;
            }
            const int today = LocalNow(clock).tm_mday;
            for (const std::string& text : content->accountTexts) {
                Json::Value document;
                // An empty text would make an account of defaults alone, with
                // no login record: it counts as a text that does not load.
                if (!text.empty() && ApplySettingsDefaults(document, text, today))
                    loaded.documents.push_back(std::move(document));
                else
                    ++loaded.failedAccounts;
            }
            if (!loaded.documents.empty()) {
                int index = content->selectedIndex;
                if (index < 0 || index >= int(loaded.documents.size())) index = 0;
                loaded.selectedIndex = index;
            }
        }
    }

    if (versionFileExists && ReadWholeFile(VersionFilePath(), bytes))
        DecodeVersionFile(bytes, loaded.versions);
    return loaded;
}

StoreSaveResult AccountStore::SaveAccountStore(const StoreVersions& versions,
                                               std::span<AccountDocumentOwner* const> accounts,
                                               int32_t selectedIndex) {
    StoreSaveResult result;

    std::vector<std::string> texts;
    texts.reserve(accounts.size());
    for (AccountDocumentOwner* account : accounts) {
        if (!account) continue;
        Json::Value snapshot;
        account->WithAccountDocument([&](Json::Value& document) {
            if (!SettingOn(document, "", "savekey")) {
                const Json::Value& info = FindPath(document, {"info"});
                if (info.isNull() || info.isObject()) MakePath(document, {"info", "flag"}) = "";
            }
            snapshot = document;
        });
        texts.push_back(StoredAccountText(snapshot));
    }

    const fs::path dataFile = DataFilePath();
    if (keepDataFile_) {
        result.problems.push_back(dataFile.string() +
                                  " did not decompress at start-up and is kept; not saved over");
    } else {
        std::string bytes = EncodeDataFile(versions, texts, selectedIndex);
        std::string problem = bytes.empty()
                                  ? "cannot compress the account store"
                                  : WriteFileAtomically(dataFile, bytes, {.ownerOnly = true});
        if (problem.empty())
            result.dataSaved = true;
        else
            result.problems.push_back(problem);
    }

    std::string problem =
        WriteFileAtomically(VersionFilePath(), EncodeVersionFile(versions), {.ownerOnly = true});
    if (problem.empty())
        result.versionsSaved = true;
    else
        result.problems.push_back(problem);
    return result;
}

}  // namespace wz3
