#pragma once

#include <json/value.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace wz3 {

// The account document is the one JSON object a session holds for its
// account and the account store saves whole. Its members:
//   "info"    the login record ("username", "server", "flag" = login key, ...)
//   "set"     the settings, one object per group plus the plain keys
//             "savekey" and "saveLog"
//   "data"    remembered replies under their code ("10_7" player data, ...),
//             "jzld", "playerList" and the day markers "runday", "teamCheck"
//   "total"   the day statistics
//   "LOGLIST" the account log, oldest line first
//
// Readers below never create members and never throw on a value of an
// unexpected type: a step that is not an object reads as null.

// The value at `path` below `root`, or null.
const Json::Value& FindPath(const Json::Value& root, std::initializer_list<std::string_view> path);

// The member at `path` below `root`, created as null when missing. A step
// that is not an object (a damaged document) is replaced by an empty object,
// so that writing a setting never fails.
Json::Value& MakePath(Json::Value& root, std::initializer_list<std::string_view> path);

// A switch is on when it is true or a non-zero number: defaults are booleans,
// the feature pages and the main window's check boxes store 0 or 1.
bool IsOn(const Json::Value& v);

// Strings as they are, numbers and booleans written out, anything else empty.
std::string TextOf(const Json::Value& v);

// "set".<group>.<key>; an empty group names a plain key of "set".
const Json::Value& Setting(const Json::Value& document, std::string_view group,
                           std::string_view key);
bool SettingOn(const Json::Value& document, std::string_view group, std::string_view key);
int32_t SettingInt(const Json::Value& document, std::string_view group, std::string_view key);
std::string SettingText(const Json::Value& document, std::string_view group, std::string_view key);

// The character name from the player data ("data"."10_7"."content"."player"."name").
std::string PlayerNameOf(const Json::Value& document);

// The session's display name "%s(%s)": character name and "info"."server".
// Also the text of the accounts in the copy-settings drop-downs.
std::string AccountDisplayName(const Json::Value& document);

// The account tab caption "%s(%s)": "info"."username" and "info"."server".
std::string AccountTabCaption(const Json::Value& document);

}  // namespace wz3
