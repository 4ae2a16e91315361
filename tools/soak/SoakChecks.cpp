/*
 * Reads what a soak run left behind and compares it: the accounts stored in data.o, the world's
 * ledger of gains and spends per day, and each account's day statistics. CheckAccounts joins these
 * account by account. It sets the setting keys of the first snapshot against those present now,
 * and the world's net sums per statistics name against the client's Rewards minus Costs per day. A
 * file that does not read gives empty results rather than an error, so it shows up as missing
 * accounts or zero sums in the findings.
 */
#include "SoakChecks.h"

#include <fstream>

#include "protocol/FileRead.h"
#include "protocol/Json.h"
#include "shell/store/DataFile.h"

namespace wz3::soak {

std::map<std::string, Json::Value> StoredAccounts(const std::filesystem::path& dataDir) {
    std::map<std::string, Json::Value> accounts;
    std::string bytes;
    // An unreadable or undecodable data.o gives an empty map, which CheckAccounts then reports as
    // every account missing.
    if (!ReadWholeFile(dataDir / "data.o", bytes)) return accounts;
    const std::optional<DataFileContent> content = DecodeDataFile(bytes);
    if (!content) return accounts;
    for (const std::string& text : content->accountTexts) {
        Json::Value document = ParseJson(text);
        const Json::Value& info = document["info"];
        // The key is "username.server", so user "a" on server "s1" gives "a.s1"; a later document
        // with the same pair replaces the earlier one.
        accounts[info["username"].asString() + "." + info["server"].asString()] =
            std::move(document);
    }
    return accounts;
}

std::set<std::string> SettingKeys(const Json::Value& document) {
    std::set<std::string> keys;
    const Json::Value& set = document["set"];
    if (!set.isObject()) return keys;
    for (const std::string& group : set.getMemberNames()) {
        // The group's own name goes in as well, so a group whose value is not an object is still
        // recorded by its name alone.
        keys.insert(group);
        if (!set[group].isObject()) continue;
        for (const std::string& key : set[group].getMemberNames()) keys.insert(group + "." + key);
    }
    return keys;
}

DaySums ReadLedger(const std::filesystem::path& file, int& badLines) {
    DaySums sums;
    badLines = 0;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        // Each line must be one JSON object with string "account" and "day" members; any other
        // line is counted in badLines and skipped.
        const Json::Value entry = ParseJson(line);
        if (!entry.isObject() || !entry["account"].isString() || !entry["day"].isString()) {
            ++badLines;
            continue;
        }
        auto& day = sums[entry["account"].asString()][entry["day"].asString()];
        // Every other member is summed into that account's day: lines
        // {"account":"a","day":"d","银两":5} and {"account":"a","day":"d","银两":-2} give 3.
        for (const std::string& name : entry.getMemberNames())
            if (name != "account" && name != "day") day[name] += entry[name].asInt64();
    }
    return sums;
}

std::map<std::string, std::map<std::string, int64_t>> NetStatistics(
    const Json::Value& document, const std::set<std::string>& names) {
    std::map<std::string, std::map<std::string, int64_t>> net;
    const Json::Value& total = document["total"];
    if (!total.isObject()) return net;
    // Days come from the client's statistics and names from the caller; a pair the document lacks
    // is left out of the result rather than set to zero.
    for (const std::string& day : total.getMemberNames())
        for (const std::string& name : names) {
            const Json::Value& sums = total[day][name];
            if (!sums.isObject()) continue;
            net[day][name] = AsInt64(sums["Rewards"]) - AsInt64(sums["Costs"]);
        }
    return net;
}

namespace {

void CompareStatistics(const Json::Value& document,
                       const std::map<std::string, std::map<std::string, int64_t>>& world,
                       AccountFinding& finding) {
    // Names come only from the world's ledger, days from both sides, so a day only one side saw
    // still counts, with zero on the other side.
    std::set<std::string> names;
    std::set<std::string> days;
    for (const auto& [day, byName] : world) {
        days.insert(day);
        for (const auto& entry : byName) names.insert(entry.first);
    }
    const auto client = NetStatistics(document, names);
    for (const auto& entry : client) days.insert(entry.first);
    finding.namesCompared = int(names.size());
    for (const std::string& name : names) {
        int64_t worldSum = 0, clientSum = 0;
        for (const std::string& day : days) {
            int64_t w = 0, c = 0;
            if (auto d = world.find(day); d != world.end())
                if (auto n = d->second.find(name); n != d->second.end()) w = n->second;
            if (auto d = client.find(day); d != client.end())
                if (auto n = d->second.find(name); n != d->second.end()) c = n->second;
            // Counts every (name, day) pair that differs, even when the differences cancel over
            // the run.
            finding.daysDiffering += w != c;
            worldSum += w;
            clientSum += c;
        }
        // A name differs only when its total over all days differs: world 3 then 2 against client
        // 5 then 0 adds two differing pairs but no differing name.
        if (worldSum == clientSum) continue;
        ++finding.namesDiffering;
        // Only the first differing name is described, for the report.
        if (finding.difference.empty())
            finding.difference = name + ": world " + std::to_string(worldSum) + ", data.o " +
                                 std::to_string(clientSum);
    }
}

}  // namespace

std::vector<AccountFinding> CheckAccounts(const std::map<std::string, Json::Value>& stored,
                                          const std::map<std::string, std::set<std::string>>& first,
                                          const DaySums& ledger) {
    std::vector<AccountFinding> findings;
    // Accounts come from the first snapshot, so an account stored now but absent from it is never
    // checked.
    for (const auto& [account, keys] : first) {
        AccountFinding finding;
        finding.account = account;
        const auto it = stored.find(account);
        if (it == stored.end()) {
            // An account missing from data.o keeps only its name, with stored left false.
            findings.push_back(finding);
            continue;
        }
        const Json::Value& document = it->second;
        finding.stored = true;
        const std::set<std::string> now = SettingKeys(document);
        for (const std::string& key : keys) finding.settingsLost += now.count(key) == 0;
        finding.logLines = document["LOGLIST"].size();
        finding.days = document["total"].isObject() ? int(document["total"].size()) : 0;
        // An account the ledger never mentions is compared against empty sums, so no names are
        // compared for it.
        static const std::map<std::string, std::map<std::string, int64_t>> kNothing;
        const auto world = ledger.find(account);
        CompareStatistics(document, world == ledger.end() ? kNothing : world->second, finding);
        findings.push_back(finding);
    }
    return findings;
}

}  // namespace wz3::soak
