// Module 19: friends. "19_1" answers with the other characters of the
// player's server as the friend list:
//   {"code":0,"content":{"friends":[{"friendId","name","online","level","corpsName"}]}}

#include "protocol/Json.h"
#include "world/SimWorld.h"
#include "world/modules/Modules.h"
#include "world/modules/PlayerReply.h"

namespace wz3::sim {

namespace {
constexpr int32_t kModule = 19;
constexpr int32_t kFriendList = 1;
}  // namespace

void RegisterFriendModule(SimWorld& world) {
    world.modules().Register(kModule, [&world](const SimRequest& request, SimReplier& replier) {
        if (request.action != kFriendList) return;
        AnswerPlayer(world, request, replier, [&world](const SimAccount& self) {
            Json::Value friends(Json::arrayValue);
            for (const SimAccount& other : world.accounts().OnServer(self.server)) {
                if (other.username == self.username || !other.hasRole) continue;
                Json::Value f(Json::objectValue);
                f["friendId"] = Json::Int64(other.player.id);
                f["name"] = other.player.name;
                f["online"] = world.accounts().IsOnline(other.AccountText());
                f["level"] = other.player.level;
                f["corpsName"] = other.player.corpsName;
                friends.append(f);
            }
            Json::Value content(Json::objectValue);
            content["friends"] = friends;
            return ContentReply(content);
        });
    });
}

}  // namespace wz3::sim
