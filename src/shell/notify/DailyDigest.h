#pragma once

#include <json/value.h>

#include <optional>
#include <string>

namespace wz3 {

// The day an account's digest is due for: the latest day of its statistics
// ("total") before `today` that is later than the last one told
// (`lastTold`, empty when none was). Nothing when there is no such day.
std::optional<std::string> DigestDay(const Json::Value& document, const std::string& today,
                                     const std::string& lastTold);

// One day's gains and costs of an account in one text:
//   "2026-03-02 收入: 银两 10000, 经验 300; 支出: 银两 2000"
// items in the statistics' order, "无" for a side without any.
std::string DigestText(const Json::Value& document, const std::string& day);

}  // namespace wz3
