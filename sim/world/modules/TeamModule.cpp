// Module 30: team rooms. Nobody sits in a room in the simulated world yet, so
// "30_8" (leave the room) simply succeeds: {"code":0}.

#include "world/SimWorld.h"
#include "world/modules/Modules.h"
#include "world/modules/PlayerReply.h"

namespace wz3::sim {

namespace {
constexpr int32_t kModule = 30;
constexpr int32_t kLeaveRoom = 8;
}  // namespace

void RegisterTeamModule(SimWorld& world) {
    world.modules().Register(kModule, [&world](const SimRequest& request, SimReplier& replier) {
        if (request.action != kLeaveRoom) return;
        AnswerPlayer(world, request, replier, [](const SimAccount&) { return CodeReply(0); });
    });
}

}  // namespace wz3::sim
