/*
 * Picks the finished day of an account's "total" statistics that a digest is due for, then turns
 * that day's sums into one line of gains and costs.
 */
#include "shell/notify/DailyDigest.h"

#include "protocol/Json.h"
#include "shell/ledger/StatsLedger.h"

namespace wz3 {

namespace {

// Joins each item whose entry holds a nonzero `kind`, in member-name order, as "name amount"
// separated by ", ". For example, {"a":{"Rewards":10},"b":{"Costs":5}} with "Rewards" gives "a
// 10". When no item qualifies, it returns the none-marker.
std::string Side(const Json::Value& sums, const char* kind) {
    std::string text;
    for (const std::string& item : sums.getMemberNames()) {
        const Json::Value& entry = sums[item];
        if (!entry.isObject() || !entry.isMember(kind)) continue;
        const int64_t amount = AsInt64(entry[kind]);
        if (amount == 0) continue;
        if (!text.empty()) text += ", ";
        text += item + " " + std::to_string(amount);
    }
    return text.empty() ? "无" : text;
}

}  // namespace

std::optional<std::string> DigestDay(const Json::Value& document, const std::string& today,
                                     const std::string& lastTold) {
    const Json::Value& total =
        document.isObject() ? document["total"] : Json::Value::nullSingleton();
    if (!total.isObject()) return std::nullopt;
    std::optional<std::string> latest;
    // Member names come sorted, and a day's text sorts as the day.
    for (const std::string& day : total.getMemberNames()) {
        // Keeps the last day strictly between lastTold and today. With sorted days A<B<C<D, today
        // D and lastTold A, the loop ends holding C.
        if (!IsDayText(day) || day >= today || day <= lastTold) continue;
        if (!total[day].isObject() || total[day].empty()) continue;
        latest = day;
    }
    return latest;
}

std::string DigestText(const Json::Value& document, const std::string& day) {
    const Json::Value& total =
        document.isObject() ? document["total"] : Json::Value::nullSingleton();
    const Json::Value& sums = total.isObject() ? total[day] : Json::Value::nullSingleton();
    if (!sums.isObject()) return day + " 收入: 无; 支出: 无";
    return day + " 收入: " + Side(sums, "Rewards") + "; 支出: " + Side(sums, "Costs");
}

}  // namespace wz3
