#include "shell/ledger/StatsLedger.h"

#include "protocol/Json.h"

#include <cctype>

namespace wz3 {

namespace {

constexpr const char* kKinds[] = {"Rewards", "Costs"};
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A CSV field: quoted when it holds a separator, a quote or a line break;
// an apostrophe first when a spreadsheet would start a formula with it.
std::string CsvField(std::string_view text) {
    std::string field;
    if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos)
        field = "'";
    field += text;
    if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
    std::string quoted = "\"";
    for (const char c : field) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

}  // namespace

bool DayRange::Holds(std::string_view day) const {
    return (from.empty() || day >= from) && (to.empty() || day <= to);
}

bool IsDayText(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    for (const size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

void AppendLedgerRows(const std::string& account, const Json::Value& document,
                      const DayRange& range, std::vector<LedgerRow>& rows) {
    const Json::Value& total = document.isObject() ? document["total"] : Json::Value::nullSingleton();
    if (!total.isObject()) return;
    for (const std::string& day : total.getMemberNames()) {
        const Json::Value& sums = total[day];
        if (!sums.isObject() || !range.Holds(day)) continue;
        for (const std::string& item : sums.getMemberNames()) {
            const Json::Value& entry = sums[item];
            if (!entry.isObject()) continue;
            for (const char* kind : kKinds) {
                if (entry.isMember(kind))
                    rows.push_back({account, day, item, kind, AsInt64(entry[kind])});
            }
        }
    }
}

std::string LedgerCsv(const std::vector<LedgerRow>& rows) {
    std::string csv(kByteOrderMark);
    csv += "account,day,item,kind,amount\r\n";
    for (const LedgerRow& row : rows) {
        csv += CsvField(row.account) + ',' + CsvField(row.day) + ',' + CsvField(row.item) + ',' +
               row.kind + ',' + std::to_string(row.amount) + "\r\n";
    }
    return csv;
}

std::map<std::string, int64_t> NetByDay(const std::vector<LedgerRow>& rows,
                                        const std::set<std::string>& items,
                                        const std::string& account) {
    std::map<std::string, int64_t> net;
    for (const LedgerRow& row : rows) {
        if (!items.contains(row.item) || (!account.empty() && row.account != account)) continue;
        net[row.day] += row.kind == kKinds[0] ? row.amount : -row.amount;
    }
    return net;
}

std::set<std::string> LedgerItems(const std::vector<LedgerRow>& rows) {
    std::set<std::string> items;
    for (const LedgerRow& row : rows) items.insert(row.item);
    return items;
}

}  // namespace wz3
