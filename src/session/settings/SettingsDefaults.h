#pragma once

#include <json/value.h>

#include <string>
#include <string_view>
#include <vector>

namespace wz3 {

// One setting a default block writes: its path below "set" ("group.key", or a
// plain key of "set") and its default. `today` marks the one default that is
// the day of month of the server clock.
struct SettingDefault {
    std::string path;
    Json::Value value;
    bool today = false;
};

// A default block: written whole when its guard (a path below "set", a group
// or "group.key") is absent or null, skipped whole when it is present.
// Several guards test a key that a later version of the document gained, so
// an old document receives exactly the keys that came with that version.
struct SettingsDefaultBlock {
    std::string guard;
    std::vector<SettingDefault> keys;
};

// The default blocks in the order they are walked.
const std::vector<SettingsDefaultBlock>& SettingsDefaultBlocks();

// Loads an account document and fills in what it lacks:
//  1. a non-empty `text` is parsed into `document`; text that is not a JSON
//     object returns false and leaves `document` as it was (the store then
//     shows "载入信息失败！" and drops the account). An empty text keeps the
//     document the caller built (a captured login).
//  2. the default blocks are walked in order;
//  3. the world boss kill counters start again when "nmrq"."enterData" is
//     not `today`;
//  4. a missing "data"."runday" becomes `today`, so that the first day
//     rollover of a fresh document does not reset the day counters;
//  5. "jzld"."check_list" keeps only names still found in the dragon-hall
//     data ("data"."jzld"."list"[]."player"."name") or in "data"."playerList"[]."name".
// `today` is the day of month of the session's server clock. The session's
// display name comes from AccountDisplayName afterwards.
bool ApplySettingsDefaults(Json::Value& document, std::string_view text, int today);

}  // namespace wz3
