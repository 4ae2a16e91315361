// Module 19: friends. "19_1" answers with the other characters of the
// player's server, the first kMostFriends of them, and the world's other
// players (world/TeamRooms.h) as the friend list:
//   {"code":0,"content":{"friends":[{"friendId","name","online","level","corpsName"}]}}
// "19_9" {"friendId","message"} sends a friend message: {"code":0}, and the
// friend, when online, gets the push "19_-9" {"friendId","name","message","time"};
// no such friend: {"code":-2}.

#include <optional>

#include "protocol/Json.h"
#include "world/SimWorld.h"
#include "world/TeamRooms.h"
#include "world/modules/Modules.h"
#include "world/modules/PlayerReply.h"

namespace wz3::sim {

namespace {
constexpr int32_t kModule = 19;
constexpr int32_t kFriendList = 1;
constexpr int32_t kFriendMessage = 9;
constexpr int32_t kMessagePush = -9;
constexpr int32_t kNoSuchFriend = -2;
constexpr size_t kLongestText = 300;
// A game's friend list has a cap. Without one, every account's list would
// grow with its server, and a world of many accounts would cost each client
// account as much as the whole server.
constexpr size_t kMostFriends = 50;

void SendFriendMessage(SimWorld& world, const SimRequest& request, SimReplier& replier) {
    const Json::Value body = ParseJson(request.body);
    const Json::Value friendId = body.isObject() ? body["friendId"] : Json::Value();
    const Json::Value message = body.isObject() ? body["message"] : Json::Value();
    std::optional<SimAccount> self;
    world.accounts().WithAccount(request.connection, [&](SimAccount& a) { self = a; });
    if (!self) return;
    std::optional<SimAccount> target;
    for (const SimAccount& other : world.accounts().OnServer(self->server)) {
        if (other.hasRole && other.username != self->username && friendId.isNumeric() &&
            double(other.player.id) == friendId.asDouble())
            target = other;
    }
    if (!target || !message.isString() || message.asString().size() > kLongestText) {
        replier.Reply(CodeReply(kNoSuchFriend), kNoSuchFriend);
        return;
    }
    replier.Reply(CodeReply(0));
    Json::Value push(Json::objectValue);
    push["friendId"] = Json::Int64(self->player.id);
    push["name"] = self->player.name;
    push["message"] = message;
    push["time"] = Json::Int64(world.clock().NowMs());
    if (const uint32_t connection = world.accounts().ConnectionOf(target->AccountText()))
        replier.SendTo(connection, WireMessage{0, 0.0, kMessagePush, kModule, JsonCompact(push)});
}

}  // namespace

void RegisterFriendModule(SimWorld& world) {
    world.modules().Register(kModule, [&world](const SimRequest& request, SimReplier& replier) {
        if (request.action == kFriendMessage) return SendFriendMessage(world, request, replier);
        if (request.action != kFriendList) return;
        AnswerPlayer(world, request, replier, [&world](const SimAccount& self) {
            Json::Value friends(Json::arrayValue);
            for (const SimAccount& other : world.accounts().OnServer(self.server)) {
                if (other.username == self.username || !other.hasRole) continue;
                if (friends.size() == kMostFriends) break;
                Json::Value f(Json::objectValue);
                f["friendId"] = Json::Int64(other.player.id);
                f["name"] = other.player.name;
                f["online"] = world.accounts().IsOnline(other.AccountText());
                f["level"] = other.player.level;
                f["corpsName"] = other.player.corpsName;
                friends.append(f);
            }
            for (const SimOtherPlayer& other : kOtherPlayers) {
                Json::Value f(Json::objectValue);
                f["friendId"] = Json::Int64(other.id);
                f["name"] = other.name;
                f["online"] = other.online;
                f["level"] = other.level;
                f["corpsName"] = other.corpsName;
                friends.append(f);
            }
            Json::Value content(Json::objectValue);
            content["friends"] = friends;
            return ContentReply(content);
        });
    });
}

}  // namespace wz3::sim
