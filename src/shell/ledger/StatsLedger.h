#pragma once

#include <json/value.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace wz3 {

// Days as the statistics name them ("%Y-%m-%d"), both ends included; an
// empty end is open.
struct DayRange {
    std::string from;
    std::string to;

    bool Holds(std::string_view day) const;
};

// Whether `text` is a day as the statistics name them: "2026-03-04".
bool IsDayText(std::string_view text);

// One sum of the day statistics: what `account` earned ("Rewards") or spent
// ("Costs") of `item` on `day`.
struct LedgerRow {
    std::string account;
    std::string day;
    std::string item;
    std::string kind;
    int64_t amount = 0;
};

// Appends the sums of one account document's statistics ("total") within
// `range`, day by day and item by item, earned before spent. `account` names
// the account in every row (its tab caption).
void AppendLedgerRows(const std::string& account, const Json::Value& document,
                      const DayRange& range, std::vector<LedgerRow>& rows);

// The rows as CSV for a spreadsheet: a UTF-8 byte order mark, the header
// "account,day,item,kind,amount", one line per row ending in CR LF. A text
// that a spreadsheet would take for a formula (item names come from the
// game) starts with an apostrophe.
std::string LedgerCsv(const std::vector<LedgerRow>& rows);

// What a chart draws: earned less spent of the chosen items per day, for one
// account or (`account` empty) summed over all of them.
std::map<std::string, int64_t> NetByDay(const std::vector<LedgerRow>& rows,
                                        const std::set<std::string>& items,
                                        const std::string& account);

// The names of the items in the rows, in byte order.
std::set<std::string> LedgerItems(const std::vector<LedgerRow>& rows);

}  // namespace wz3
