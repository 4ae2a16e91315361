// Module 30: the team rooms of each game server, up to three players each,
// for the sworn battle ("SWORN2") and team general slaying ("CHOP").
//   "30_21" {"type"} -> {"code":0}: the first step of a general-slaying room
//   "30_5" {"password","target","type":{"name"}} -> the room, its creator leading:
//          {"code":0,"content":{"id","targetType":{"name"},"members":[member]}};
//          already in a room {"code":-2}
//   "30_15" {"target","type"} -> {"code":0}; the other members get "30_-10"
//          {"type":{"name"},"target"}
//   "30_19" {"teamId"} -> {"code":0}; the room is announced on the world channel
//          ("15_-1") to the server's players online, and for a sworn room short of
//          members one of the world's simulated other players joins, ready
//   "30_4" {"memberId"} -> the bare text 0 once the invitation "30_-2"
//          {"name","teamId","password","teamTarget":{"type","id"}} went to that
//          player (one of the world's other players joins at once, ready); not
//          online or no room {"code":-1}
//   "30_3" {"password","teamId"} -> {"code":0,"content":{"id","targetType":{"name"},
//          "target","members"}}; the others get "30_-3" member; full {"code":-452},
//          no such room {"code":-1}, wrong password {"code":-3}, in a room {"code":-2}
//   "30_17" true -> {"code":0}; every member gets "30_-11" {"id","status"}
//   "30_9" {"memberId"} (leader) -> {"code":0}; everyone, the kicked one too, gets
//          "30_-4" {"memberId","reason":{"name":"KICK"}}
//   "30_8" -> {"code":0}, in a room or not; the others get "30_-4" with "MEMBER_LEFT",
//          and when the leader left, "30_-5" with the new leader's id
//   "30_12", "30_13" -> 0
// A member record is {"id","name","status":{"name","ordinal"}}: 0 waiting, 1 ready,
// 3 leading (the leader counts as ready).

#include <algorithm>

#include "protocol/Json.h"
#include "world/SimWorld.h"
#include "world/modules/Modules.h"
#include "world/modules/PlayerReply.h"
#include "world/modules/TeamRoomPushes.h"

namespace wz3::sim {

namespace {

constexpr int32_t kModule = 30;
constexpr int32_t kChatModule = 15;
constexpr int32_t kJoin = 3;
constexpr int32_t kInvite = 4;
constexpr int32_t kCreate = 5;
constexpr int32_t kLeave = 8;
constexpr int32_t kKick = 9;
constexpr int32_t kAgreeLeader = 12;
constexpr int32_t kRefuseLeader = 13;
constexpr int32_t kSetTarget = 15;
constexpr int32_t kReady = 17;
constexpr int32_t kAnnounce = 19;
constexpr int32_t kCreateStep = 21;
constexpr int32_t kInvitationPush = -2;
constexpr int32_t kJoinedPush = -3;
constexpr int32_t kGonePush = -4;
constexpr int32_t kLeaderPush = -5;
constexpr int32_t kTargetPush = -10;
constexpr int32_t kStatusPush = -11;
constexpr int32_t kChatPush = -1;
constexpr int32_t kWorldChannel = 2;

constexpr int32_t kNoRoom = -1;
constexpr int32_t kInARoom = -2;
constexpr int32_t kWrongPassword = -3;
constexpr int32_t kRoomFull = -452;

// Returns the named field only when `object` is an object that has it, and a shared static null
// otherwise, so every handler can read fields of any parsed body without checking its shape first;
// a missing field reads as null.
const Json::Value& Member(const Json::Value& object, const char* name) {
    static const Json::Value kNull;
    return object.isObject() && object.isMember(name) ? object[name] : kNull;
}

// Takes "type" either as an object with a "name" or as a bare value: {"type":{"name":"CHOP"}} and
// {"type":"CHOP"} both give "CHOP", and anything not a string gives an empty string, which Create
// refuses.
std::string TypeOf(const Json::Value& body) {
    const Json::Value& type = Member(body, "type");
    const Json::Value& name = type.isObject() ? Member(type, "name") : type;
    return name.isString() ? name.asString() : std::string();
}

// Appends `entry` to one of the shared state's record lists ("joined", "invitations", "left").
void Record(TeamRooms::State& state, const char* list, Json::Value entry) {
    state.record[list].append(std::move(entry));
}

// The body of a "30_-11" status push: the member record without its name, leaving {"id","status"}.
Json::Value StatusPush(const SimRoomMember& member) {
    Json::Value push = MemberRecord(member);
    push.removeMember("name");
    return push;
}

// One Rooms object is built per request inside the team-room lock and lives only for that request.
// It holds references to the world, the request, the replier, the locked state and the caller's
// account, and it parses the body once here.
class Rooms {
  public:
    Rooms(SimWorld& world, const SimRequest& request, SimReplier& replier, TeamRooms::State& state,
          const SimAccount& self)
        : world_(world),
          request_(request),
          replier_(replier),
          state_(state),
          self_(self),
          body_(ParseJson(request.body)) {}

    // An action missing from this switch gets no reply at all.
    void Handle() {
        switch (request_.action) {
            case kCreateStep:
                return replier_.Reply(CodeReply(0));
            case kCreate:
                return Create();
            case kSetTarget:
                return SetTarget();
            case kAnnounce:
                return Announce();
            case kInvite:
                return Invite();
            case kJoin:
                return Join();
            case kReady:
                return Ready();
            case kKick:
                return Kick();
            case kLeave:
                // Leaving on one's own behalf answers at once; Kick calls the same Leave with
                // `answer` false and replies itself afterwards.
                return Leave(self_.player.id, "MEMBER_LEFT", true);
            case kAgreeLeader:
            case kRefuseLeader:
                // These two answer with the bare text 0, not a {"code":0} object.
                return replier_.Reply("0");
            default:
                return;
        }
    }

  private:
    // The room the caller is a member of, or null when they are in none.
    SimRoom* Mine() { return RoomOf(state_, self_.player.id); }
    void Push(const SimRoom& room, int32_t action, const Json::Value& body) {
        PushToRoom(world_, request_, replier_, room, kModule, action, JsonCompact(body));
    }
    void Fail(int32_t code) { replier_.Reply(CodeReply(code), code); }
    // A room member built from the caller's own account, carrying their account text, with the
    // given status.
    SimRoomMember Self(int32_t status) const {
        return {self_.player.id, self_.player.name, self_.AccountText(), status};
    }

    // Being in a room is checked before the type, so a player already in a room who sends a bad
    // type gets -2, not -1. Ids come from nextId, which only grows. A missing or non-string
    // password stores an empty one.
    void Create() {
        const std::string type = TypeOf(body_);
        if (Mine()) return Fail(kInARoom);
        if (type != "SWORN2" && type != "CHOP") return Fail(kNoRoom);
        SimRoom room;
        room.id = state_.nextId++;
        room.server = self_.server;
        room.type = type;
        room.password = Member(body_, "password").isString() ? body_["password"].asString() : "";
        room.members.push_back(Self(TeamRooms::kLeading));
        Json::Value content(Json::objectValue);
        content["id"] = room.id;
        content["targetType"]["name"] = type;
        content["members"] = MembersOf(room);
        // The room is stored by copy under its id before the reply goes out.
        state_.rooms[room.id] = room;
        replier_.Reply(ContentReply(content));
    }

    // Any member may set the target, not only the leader, and a non-string target clears it.
    void SetTarget() {
        SimRoom* room = Mine();
        if (!room) return Fail(kNoRoom);
        const Json::Value& target = Member(body_, "target");
        room->target = target.isString() ? target.asString() : "";
        replier_.Reply(CodeReply(0));
        Json::Value push(Json::objectValue);
        push["type"]["name"] = room->type;
        push["target"] = room->target;
        // The push goes to a copy of the room with the caller erased, so only the other members
        // get "30_-10".
        SimRoom others = *room;
        std::erase_if(others.members,
                      [&](const SimRoomMember& m) { return m.id == self_.player.id; });
        Push(others, kTargetPush, push);
    }

    // The caller is answered first. Then one world-channel chat message goes to each account on
    // the caller's server that has a role and a live connection; a connection of 0 is skipped. The
    // caller's own connection gets it through Send and every other through SendTo.
    void Announce() {
        SimRoom* room = Mine();
        if (!room) return Fail(kNoRoom);
        replier_.Reply(CodeReply(0));
        const char* activity = room->type == "SWORN2" ? "结义之战" : "组队斩将";
        Json::Value message(Json::objectValue);
        message["channel"] = kWorldChannel;
        message["type"] = kWorldChannel;
        message["name"] = self_.player.name;
        message["content"] = std::string("【") + activity + "】房间" + std::to_string(room->id) +
                             " 招募队友，快来一起！";
        message["time"] = Json::Int64(world_.clock().NowMs());
        Json::Value messages(Json::arrayValue);
        messages.append(message);
        const WireMessage push{0, 0.0, kChatPush, kChatModule, JsonCompact(messages)};
        for (const SimAccount& account : world_.accounts().OnServer(self_.server)) {
            const uint32_t connection = world_.accounts().ConnectionOf(account.AccountText());
            if (!account.hasRole || connection == 0) continue;
            if (connection == request_.connection) {
                replier_.Send(push);
            } else {
                replier_.SendTo(connection, push);
            }
        }
        if (room->type == "SWORN2") AddVolunteer(*room);
    }

    // Does nothing unless the state's volunteers flag is set. The first simulated other player
    // that is online and in no room joins, so at most one joins per announcement, and JoinOther
    // still refuses a full room.
    void AddVolunteer(SimRoom& room) {
        if (!state_.volunteers) return;
        for (const SimOtherPlayer& other : kOtherPlayers) {
            if (other.online && !RoomOf(state_, other.id)) return JoinOther(room, other);
        }
    }

    // One of the world's other players joins at once, ready.
    void JoinOther(SimRoom& room, const SimOtherPlayer& other) {
        // A room holds at most kMostMembers. The joined player has empty account text, which is
        // how Leave, AfterBattle and the battle rewards tell simulated players from real ones.
        if (int32_t(room.members.size()) >= TeamRooms::kMostMembers) return;
        const SimRoomMember joined{other.id, other.name, "", TeamRooms::kReady};
        room.members.push_back(joined);
        Record(state_, "joined", Joined(joined.name, room.id));
        // The joined record and then its ready status go to the whole room, newcomer included.
        Push(room, kJoinedPush, MemberRecord(joined));
        Push(room, kStatusPush, StatusPush(joined));
    }

    static Json::Value Joined(const std::string& name, int32_t room) {
        Json::Value entry(Json::objectValue);
        entry["name"] = name;
        entry["room"] = room;
        return entry;
    }

    // The invitee is looked up among role-holding accounts on the caller's server, comparing ids
    // as doubles. A simulated other player with that id who is online and roomless is handled
    // first: the caller gets "0" and the player joins directly, with no invitation push. Otherwise
    // the caller needs a room and the invitee a live connection, or -1 comes back.
    void Invite() {
        SimRoom* room = Mine();
        const Json::Value& id = Member(body_, "memberId");
        std::optional<SimAccount> invitee;
        for (const SimAccount& account : world_.accounts().OnServer(self_.server)) {
            if (account.hasRole && id.isNumeric() && double(account.player.id) == id.asDouble())
                invitee = account;
        }
        const SimOtherPlayer* other = id.isNumeric() ? FindOtherPlayer(id.asDouble()) : nullptr;
        if (room && other && other->online && !RoomOf(state_, other->id)) {
            replier_.Reply("0");
            RecordInvitation(*room, other->name);
            return JoinOther(*room, *other);
        }
        const uint32_t connection =
            invitee ? world_.accounts().ConnectionOf(invitee->AccountText()) : 0;
        if (!room || connection == 0) return Fail(kNoRoom);
        replier_.Reply("0");
        Json::Value push(Json::objectValue);
        push["name"] = self_.player.name;
        push["teamId"] = room->id;
        push["password"] = room->password;
        push["teamTarget"]["type"] = room->type;
        // Only general-slaying rooms carry their target as the id; sworn rooms send null.
        push["teamTarget"]["id"] = room->type == "CHOP" ? Json::Value(room->target) : Json::Value();
        replier_.SendTo(connection,
                        WireMessage{0, 0.0, kInvitationPush, kModule, JsonCompact(push)});
        // `invitee` is set here, since a nonzero connection was only looked up for a found
        // invitee.
        RecordInvitation(*room, invitee->player.name);
    }

    void RecordInvitation(const SimRoom& room, const std::string& to) {
        Json::Value entry(Json::objectValue);
        entry["from"] = self_.player.name;
        entry["to"] = to;
        entry["room"] = room.id;
        Record(state_, "invitations", entry);
    }

    // The checks run in this order: in a room (-2), no such room on this server (-1), password
    // (-3), full (-452). So a full room asked with a wrong password answers -3.
    void Join() {
        const auto found = state_.rooms.find(int32_t(AsInt64(Member(body_, "teamId"))));
        if (Mine()) return Fail(kInARoom);
        if (found == state_.rooms.end() || found->second.server != self_.server)
            return Fail(kNoRoom);
        SimRoom& room = found->second;
        const Json::Value& password = Member(body_, "password");
        if (!password.isString() || password.asString() != room.password)
            return Fail(kWrongPassword);
        if (int32_t(room.members.size()) >= TeamRooms::kMostMembers) return Fail(kRoomFull);
        // The newcomer starts waiting. The copy below drops that just-added last member, so only
        // the earlier members get the "30_-3" push.
        room.members.push_back(Self(TeamRooms::kWaiting));
        Json::Value content(Json::objectValue);
        content["id"] = room.id;
        content["targetType"]["name"] = room.type;
        content["target"] = room.target;
        content["members"] = MembersOf(room);
        replier_.Reply(ContentReply(content));
        Record(state_, "joined", Joined(self_.player.name, room.id));
        SimRoom others = room;
        others.members.pop_back();
        Push(others, kJoinedPush, MemberRecord(room.members.back()));
    }

    // The leader keeps its leading status (ordinal 3), which the battle module's readiness check
    // also accepts. Dereferencing MemberOf holds because Mine found the caller in this room.
    void Ready() {
        SimRoom* room = Mine();
        if (!room) return Fail(kNoRoom);
        SimRoomMember& me = *MemberOf(*room, self_.player.id);
        if (me.status != TeamRooms::kLeading) me.status = TeamRooms::kReady;
        replier_.Reply(CodeReply(0));
        Push(*room, kStatusPush, StatusPush(me));
    }

    // Only the leader may kick, and only another member of the room; every other case answers -1.
    void Kick() {
        SimRoom* room = Mine();
        const int64_t id = AsInt64(Member(body_, "memberId"));
        if (!room || room->members.front().id != self_.player.id || !MemberOf(*room, id) ||
            id == self_.player.id)
            return Fail(kNoRoom);
        Leave(id, "KICK", false);
        replier_.Reply(CodeReply(0));
    }

    // `id` leaves the room for `reason`; the leader's place passes to the
    // next player of the world, and a room without one closes.
    void Leave(int64_t id, const char* reason, bool answer) {
        SimRoom* room = RoomOf(state_, id);
        if (!room) {
            // Leaving when in no room (as the login does) simply succeeds.
            if (answer) replier_.Reply(CodeReply(0));
            return;
        }
        if (answer) replier_.Reply(CodeReply(0));
        Json::Value gone(Json::objectValue);
        gone["memberId"] = Json::Int64(id);
        gone["reason"]["name"] = reason;
        Push(*room, kGonePush, gone);
        const bool wasLeader = room->members.front().id == id;
        Json::Value entry(Json::objectValue);
        entry["name"] = MemberOf(*room, id)->name;
        entry["room"] = room->id;
        entry["reason"] = reason;
        Record(state_, "left", entry);
        std::erase_if(room->members, [&](const SimRoomMember& m) { return m.id == id; });
        const auto player = std::find_if(room->members.begin(), room->members.end(),
                                         [](const SimRoomMember& m) { return !m.account.empty(); });
        if (player == room->members.end()) {
            // Erasing destroys the room `room` points at, so nothing may touch it after this.
            state_.rooms.erase(room->id);
            return;
        }
        // A non-leader leaving keeps the order and the leader unchanged.
        if (!wasLeader) return;
        std::rotate(room->members.begin(), player, player + 1);
        room->members.front().status = TeamRooms::kLeading;
        Push(*room, kLeaderPush, Json::Int64(room->members.front().id));
    }

    SimWorld& world_;
    const SimRequest& request_;
    SimReplier& replier_;
    TeamRooms::State& state_;
    const SimAccount& self_;
    Json::Value body_;
};

}  // namespace

// A request whose account RequestAccount cannot resolve gets no reply. Every other request is
// handled whole inside teamRooms().WithLock, the same lock the battle modules 55 and 51 take, so
// room changes and battles never interleave.
void RegisterTeamModule(SimWorld& world) {
    world.modules().Register(kModule, [&world](const SimRequest& request, SimReplier& replier) {
        const std::optional<SimAccount> self = RequestAccount(world, request);
        if (!self) return;
        world.teamRooms().WithLock([&](TeamRooms::State& state) {
            Rooms(world, request, replier, state, *self).Handle();
        });
    });
}

}  // namespace wz3::sim
