#pragma once

#include <json/value.h>

#include <cstdint>

namespace wz3 {

class ActivityHost;

// Reading the cached player data ("data"."10_7"."content") without creating
// members: a missing part reads as null.
const Json::Value& PlayerContent(ActivityHost& host);
const Json::Value& PlayerContent(ActivityHost& host, const char* member);
// The player's level (attribute 2) and VIP level (attribute 4).
int32_t PlayerLevel(ActivityHost& host);
int32_t PlayerVip(ActivityHost& host);

// Removes the elements of an array for which `match` holds; anything that is
// not an array is left as it is.
template <typename Match>
void RemoveElements(Json::Value& array, Match match) {
    if (!array.isArray()) return;
    Json::Value kept(Json::arrayValue);
    for (const Json::Value& element : array) {
        if (!match(element)) kept.append(element);
    }
    array.swap(kept);
}

}  // namespace wz3
