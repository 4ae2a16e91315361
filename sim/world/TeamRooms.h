#pragma once

#include <json/value.h>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace wz3::sim {

// A member of a team room: a player of the world (`account` set) or one of
// the world's simulated other players (`account` empty).
struct SimRoomMember {
    int64_t id = 0;
    std::string name;
    std::string account;  // AccountText() of a player; empty for a simulated one
    int32_t status = 0;   // the ordinals of TeamRooms::k…
};

// A room of up to three players fighting the sworn battle ("SWORN2") or
// team general slaying ("CHOP").
struct SimRoom {
    int32_t id = 0;
    std::string server;
    std::string type;
    std::string target;  // the general-slaying stage; empty until set
    std::string password;
    std::vector<SimRoomMember> members;  // the leader first
    int64_t cooldownUntilMs = 0;         // no general-slaying bout before it
    bool boutOpen = false;               // "51_1" started a bout "51_4" has not fought
    int32_t battles = 0;
};

// The team rooms of every game server, with the record of what happened in
// them. The world strand changes them; the control port reads the record from
// its own thread, so every use goes through WithLock.
class TeamRooms {
  public:
    static constexpr int32_t kWaiting = 0;
    static constexpr int32_t kReady = 1;
    static constexpr int32_t kLeading = 3;
    static constexpr int32_t kMostMembers = 3;

    struct State {
        std::map<int32_t, SimRoom> rooms;
        int32_t nextId = 101;
        // Whether the world's other players answer a sworn room's
        // announcement; invitations to them are taken either way.
        bool volunteers = true;
        // {"invitations":[{"from","to","room"}],"joined":[{"name","room"}],
        //  "battles":[{"room","type","won","rewarded":[names]}],
        //  "left":[{"name","room","reason"}]}
        Json::Value record{Json::objectValue};
    };

    void WithLock(const std::function<void(State&)>& use);
    // The record with the rooms still open ("rooms":[{"id","type","target","members"}]).
    Json::Value Record();

  private:
    std::mutex mutex_;
    State state_;
};

// Players of the world who are no one's account: everybody's friends, and
// glad to join a room they are invited to or that is announced.
struct SimOtherPlayer {
    int64_t id;
    const char* name;
    int32_t level;
    const char* corpsName;
    bool online;
};
inline constexpr SimOtherPlayer kOtherPlayers[] = {
    {880001, "路过的甄姬", 45, "虎豹骑", true},
    {880002, "常山赵子龙", 52, "", false},
    {880003, "江东小乔", 38, "白马义从", true},
};
const SimOtherPlayer* FindOtherPlayer(double id);

// The room a player sits in; null when none.
SimRoom* RoomOf(TeamRooms::State& state, int64_t playerId);
SimRoomMember* MemberOf(SimRoom& room, int64_t playerId);

}  // namespace wz3::sim
