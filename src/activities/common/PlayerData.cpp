/*
 * Reads the cached player data and its level and VIP attributes without creating document members.
 */
#include "activities/common/PlayerData.h"

#include "protocol/Json.h"
#include "session/ActivityHost.h"
#include "session/PlayerFields.h"
#include "session/PlayerState.h"
#include "session/settings/AccountDocument.h"

namespace wz3 {

const Json::Value& PlayerContent(ActivityHost& host) {
    return FindPath(host.Document(), {"data", "10_7", "content"});
}

// Looks the member up inside the content found above, so a missing content gives null as well.
const Json::Value& PlayerContent(ActivityHost& host, const char* member) {
    return FindPath(PlayerContent(host), {member});
}

int32_t PlayerLevel(ActivityHost& host) {
    return AsInt(PlayerFieldValue(host.Document(), field::kLevel));
}

int32_t PlayerVip(ActivityHost& host) {
    return AsInt(PlayerFieldValue(host.Document(), field::kVip));
}

}  // namespace wz3
