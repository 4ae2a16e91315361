#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "world/AccountBook.h"

namespace wz3::sim {

// Writes the login record of every account with a character into `dir`
// (created when missing), one file "<username>.<server>.json" each, holding
// the "info" object as compact JSON with a trailing line feed: what a client
// imports to add the account. The files hold login keys, so they are readable
// by their owner only, and each is replaced whole or not at all. Returns the
// files written, or an empty list and the reason in `error`.
std::vector<std::filesystem::path> WriteLoginRecords(const AccountBook& accounts,
                                                     const std::filesystem::path& dir,
                                                     const std::string& host, uint16_t port,
                                                     std::string& error);

// Gives every account whose login record is already in `dir` the key and
// time of that record again, so that a client that kept the key logs in once
// more (the demo's data folder, a second start of the same world). Records
// without a key of the usual length are left alone. Returns how many
// accounts kept their key.
int KeepRecordedKeys(AccountBook& accounts, const std::filesystem::path& dir);

// The file name of an account's login record; characters that do not belong
// in a file name become "_".
std::string LoginFileName(const SimAccount& account);

}  // namespace wz3::sim
