/*
 * Helpers for the team-room modules: fanning one push out to the room's online members, building
 * the member JSON in room order, and copying the requester's account once it has a role.
 */
#include "world/modules/TeamRoomPushes.h"

#include "protocol/Json.h"
#include "world/SimWorld.h"

namespace wz3::sim {

void PushToRoom(SimWorld& world, const SimRequest& request, SimReplier& replier,
                const SimRoom& room, int32_t module, int32_t action, const std::string& body) {
    const WireMessage push{0, 0.0, action, module, body};
    for (const SimRoomMember& member : room.members) {
        // Skip members without an account, and those whose connection is 0 (offline).
        if (member.account.empty()) continue;
        const uint32_t connection = world.accounts().ConnectionOf(member.account);
        if (connection == 0) continue;
        // The requester gets the push through Send, other members through SendTo.
        if (connection == request.connection) {
            replier.Send(push);
        } else {
            replier.SendTo(connection, push);
        }
    }
}

Json::Value MemberRecord(const SimRoomMember& member) {
    static const char* const kStatusNames[] = {"WAIT", "READY", "FIGHT", "LEADER"};
    Json::Value m(Json::objectValue);
    m["id"] = Json::Int64(member.id);
    m["name"] = member.name;
    // An out-of-range status is named "WAIT" but keeps its raw ordinal: status 7 gives
    // {"name":"WAIT","ordinal":7}.
    m["status"]["name"] =
        member.status >= 0 && member.status < 4 ? kStatusNames[member.status] : "WAIT";
    m["status"]["ordinal"] = member.status;
    return m;
}

Json::Value MembersOf(const SimRoom& room) {
    Json::Value members(Json::arrayValue);
    for (const SimRoomMember& member : room.members) members.append(MemberRecord(member));
    return members;
}

std::optional<SimAccount> RequestAccount(SimWorld& world, const SimRequest& request) {
    std::optional<SimAccount> self;
    world.accounts().WithAccount(request.connection, [&](SimAccount& a) {
        // An account without a role leaves the result empty.
        if (a.hasRole) self = a;
    });
    return self;
}

}  // namespace wz3::sim
