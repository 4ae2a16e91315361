#pragma once

#include <json/value.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace wz3::soak {

// account ("username.server") -> day -> statistics name -> sum
using DaySums = std::map<std::string, std::map<std::string, std::map<std::string, int64_t>>>;

// The accounts of DIR/data.o by "username.server"; empty when it does not read.
std::map<std::string, Json::Value> StoredAccounts(const std::filesystem::path& dataDir);
// Every "group.key" (and plain key) of an account's settings.
std::set<std::string> SettingKeys(const Json::Value& document);
// The world's ledger file summed (lines that do not read are counted in
// `badLines`).
DaySums ReadLedger(const std::filesystem::path& file, int& badLines);
// An account's day statistics as Rewards minus Costs, for the names in `names`.
std::map<std::string, std::map<std::string, int64_t>> NetStatistics(
    const Json::Value& document, const std::set<std::string>& names);

// What the end of the soak found for one account.
struct AccountFinding {
    std::string account;
    bool stored = false;
    size_t settingsLost = 0;    // keys of the first snapshot no longer there
    size_t logLines = 0;
    int days = 0;               // days in its statistics
    int namesCompared = 0;      // wallet names the world recorded
    int namesDiffering = 0;     // of those, sums over the run that differ
    int daysDiffering = 0;      // (name, day) pairs that differ
    std::string difference;     // the first difference, for the report
};

std::vector<AccountFinding> CheckAccounts(const std::map<std::string, Json::Value>& stored,
                                          const std::map<std::string, std::set<std::string>>& first,
                                          const DaySums& ledger);

}  // namespace wz3::soak
