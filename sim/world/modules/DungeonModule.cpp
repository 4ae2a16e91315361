// Module 22: dungeons.
//   "22_1"  -> the player's dungeon state, outside any dungeon: {"code":0,"battles":{}}
//   "22_23" -> stop the game's own auto-battle; none runs: {"code":-1}

#include "protocol/Json.h"
#include "world/SimWorld.h"
#include "world/modules/Modules.h"
#include "world/modules/PlayerReply.h"

namespace wz3::sim {

namespace {
constexpr int32_t kModule = 22;
constexpr int32_t kState = 1;
constexpr int32_t kStopAutoBattle = 23;
constexpr int32_t kNoAutoBattle = -1;
}  // namespace

void RegisterDungeonModule(SimWorld& world) {
    world.modules().Register(kModule, [&world](const SimRequest& request, SimReplier& replier) {
        if (request.action == kState) {
            AnswerPlayer(world, request, replier, [](const SimAccount&) {
                Json::Value reply(Json::objectValue);
                reply["code"] = 0;
                reply["battles"] = Json::Value(Json::objectValue);
                return JsonCompact(reply);
            });
        } else if (request.action == kStopAutoBattle) {
            AnswerPlayer(world, request, replier,
                         [](const SimAccount&) { return CodeReply(kNoAutoBattle); });
        }
    });
}

}  // namespace wz3::sim
