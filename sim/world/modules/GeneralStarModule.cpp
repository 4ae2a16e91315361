// Module 64: general star (将星). "64_1" answers with the day's counters:
//   {"countVO":{"freeFlop":10,"goldFlop":50,"resetCount":1,"searchCount":5},"current":"1","progresses":null}

#include "world/SimWorld.h"
#include "world/modules/Modules.h"
#include "world/modules/PlayerReply.h"

namespace wz3::sim {

namespace {
constexpr int32_t kModule = 64;
constexpr int32_t kState = 1;
}  // namespace

void RegisterGeneralStarModule(SimWorld& world) {
    world.modules().Register(kModule, [&world](const SimRequest& request, SimReplier& replier) {
        if (request.action != kState) return;
        AnswerPlayer(world, request, replier, [](const SimAccount&) -> std::string {
            return R"({"countVO":{"freeFlop":10,"goldFlop":50,"resetCount":1,"searchCount":5},)"
                   R"("current":"1","progresses":null})";
        });
    });
}

}  // namespace wz3::sim
