/*
 * Reads and writes one login record file per account in a directory, both naming the file with
 * LoginFileName. KeepRecordedKeys reads each account's file back, checks that it names the same
 * username and server, and hands its key and time to AccountBook::SetKey. WriteLoginRecords
 * creates the directory, then writes one record per account that has a role, stopping at the first
 * failure.
 */
#include "world/LoginFiles.h"

#include <fstream>
#include <sstream>

#include "protocol/AtomicFile.h"
#include "protocol/Json.h"

namespace wz3::sim {

namespace {

// Replaces every byte outside ASCII letters, digits, '-' and '_' with '_', one byte at a time, so
// a multi-byte UTF-8 character becomes several underscores; e.g. "a.b/c" gives "a_b_c". Different
// names can therefore share a file name, and KeepRecordedKeys checks the username and server
// inside the record to skip such a collision.
std::string Safe(const std::string& text) {
    std::string safe;
    for (unsigned char c : text) {
        const bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
                           (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
        safe += plain ? char(c) : '_';
    }
    return safe;
}

}  // namespace

std::string LoginFileName(const SimAccount& account) {
    // Dots inside the parts are replaced, so the only dots left are the separator and the
    // extension: user "x.y" on server "s1" gives "x_y.s1.json".
    return Safe(account.username) + "." + Safe(account.server) + ".json";
}

int KeepRecordedKeys(AccountBook& accounts, const std::filesystem::path& dir) {
    int kept = 0;
    for (const SimAccount& account : accounts.All()) {
        std::ifstream in(dir / LoginFileName(account));
        // A missing or unreadable file is skipped without a message.
        if (!in) continue;
        std::stringstream text;
        text << in.rdbuf();
        const Json::Value info = ParseJson(text.str());
        if (!info.isObject() || info["username"] != account.username ||
            info["server"] != account.server)
            continue;
        const std::string key = info["flag"].isString() ? info["flag"].asString() : "";
        const std::string time = info["time"].isString() ? info["time"].asString() : "";
        // A "flag" or "time" that is not a string becomes empty here, so it fails this check; only
        // a key of exactly kKeyLength characters with a non-empty time reaches SetKey.
        if (key.size() != AccountBook::kKeyLength || time.empty()) continue;
        kept += accounts.SetKey(account.AccountText(), key, time);
    }
    return kept;
}

std::vector<std::filesystem::path> WriteLoginRecords(const AccountBook& accounts,
                                                     const std::filesystem::path& dir,
                                                     const std::string& host, uint16_t port,
                                                     std::string& error) {
    std::error_code ec;
    // The error_code overload reports failure instead of throwing, and a directory that already
    // exists is not an error.
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        error = "cannot create " + dir.string() + ": " + ec.message();
        return {};
    }
    std::vector<std::filesystem::path> written;
    for (const SimAccount& account : accounts.All()) {
        // Accounts without a role get no file, and any older file of theirs in the directory is
        // left as it is.
        if (!account.hasRole) continue;
        const std::filesystem::path file = dir / LoginFileName(account);
        // A login record holds a login key: for its owner's eyes only.
        error = WriteFileAtomically(file, JsonCompact(LoginRecord(account, host, port)) + "\n",
                                    {.ownerOnly = true});
        // The first failed write ends the loop with an empty list, although the files written
        // before it stay on disk.
        if (!error.empty()) return {};
        written.push_back(file);
    }
    return written;
}

}  // namespace wz3::sim
