// Module 62: classic campaigns (经典战役).
//   "62_1" -> status: {"code":0,"content":{"actionPoint":fights left,"stages":{}}}
//   "62_6" -> hang-up state, nothing running: {"code":0,"content":{"autoChests":[],"cooltime":0}}

#include "world/SimWorld.h"
#include "world/modules/Modules.h"
#include "world/modules/PlayerReply.h"

namespace wz3::sim {

namespace {
constexpr int32_t kModule = 62;
constexpr int32_t kStatus = 1;
constexpr int32_t kHangUpState = 6;
constexpr int kFightsPerDay = 10;
}  // namespace

void RegisterClassicCampaignModule(SimWorld& world) {
    world.modules().Register(kModule, [&world](const SimRequest& request, SimReplier& replier) {
        if (request.action == kStatus) {
            AnswerPlayer(world, request, replier, [](const SimAccount&) {
                Json::Value content(Json::objectValue);
                content["actionPoint"] = kFightsPerDay;
                content["stages"] = Json::Value(Json::objectValue);
                return ContentReply(content);
            });
        } else if (request.action == kHangUpState) {
            AnswerPlayer(world, request, replier, [](const SimAccount&) {
                Json::Value content(Json::objectValue);
                content["autoChests"] = Json::Value(Json::arrayValue);
                content["cooltime"] = 0;
                return ContentReply(content);
            });
        }
    });
}

}  // namespace wz3::sim
