#pragma once

#include <json/value.h>

#include <cstdint>
#include <optional>
#include <string>

#include "world/AccountBook.h"
#include "world/ModuleTable.h"
#include "world/TeamRooms.h"

namespace wz3::sim {

class SimWorld;

// Pushes `body` as `module`_`action` to every player of the room who is
// online (the simulated other players have no connection).
void PushToRoom(SimWorld& world, const SimRequest& request, SimReplier& replier,
                const SimRoom& room, int32_t module, int32_t action, const std::string& body);
// A member record as the room pushes and replies carry it:
// {"id","name","status":{"name","ordinal"}}.
Json::Value MemberRecord(const SimRoomMember& member);
Json::Value MembersOf(const SimRoom& room);
// The account behind the request's connection (a copy); none before login.
std::optional<SimAccount> RequestAccount(SimWorld& world, const SimRequest& request);

}  // namespace wz3::sim
