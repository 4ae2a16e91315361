/*
 * Guards the shared room state behind one mutex. WithLock runs a callback on the locked state, and
 * Record snapshots the record with the open rooms. Free functions find a simulated player, a
 * player's room or a room member.
 */
#include "world/TeamRooms.h"

namespace wz3::sim {

void TeamRooms::WithLock(const std::function<void(State&)>& use) {
    std::lock_guard lock(mutex_);
    // The lock is held for the whole callback, so the callback must not call WithLock or Record:
    // std::mutex is not recursive.
    use(state_);
}

Json::Value TeamRooms::Record() {
    std::lock_guard lock(mutex_);
    Json::Value record = state_.record;
    // A copy is extended, so state_.record never holds rooms and any "rooms" key in it is
    // replaced. Rooms are listed in ascending id.
    record["rooms"] = Json::Value(Json::arrayValue);
    for (const auto& [id, room] : state_.rooms) {
        Json::Value r(Json::objectValue);
        r["id"] = id;
        r["type"] = room.type;
        r["target"] = room.target;
        r["battles"] = room.battles;
        r["members"] = Json::Value(Json::arrayValue);
        for (const SimRoomMember& m : room.members) r["members"].append(m.name);
        record["rooms"].append(r);
    }
    return record;
}

const SimOtherPlayer* FindOtherPlayer(double id) {
    for (const SimOtherPlayer& other : kOtherPlayers) {
        if (double(other.id) == id) return &other;
    }
    return nullptr;
}

SimRoom* RoomOf(TeamRooms::State& state, int64_t playerId) {
    for (auto& [id, room] : state.rooms) {
        if (MemberOf(room, playerId)) return &room;
    }
    return nullptr;
}

SimRoomMember* MemberOf(SimRoom& room, int64_t playerId) {
    for (SimRoomMember& m : room.members) {
        if (m.id == playerId) return &m;
    }
    return nullptr;
}

}  // namespace wz3::sim
