// Module 34: the corps. A player in no corps is answered {"code":-1}.
//   "34_30" -> beast cage state, cage closed: {"code":0,"content":{"boss":{"currentHp","maximunHp",
//              "startTime"},"state":{"name":"CLOSE","ordinal":1},"starMap":{...}}}
//   "34_21" -> corps warehouse: {"code":0,"content":{"articles":[]}}

#include "world/SimWorld.h"
#include "world/modules/Modules.h"
#include "world/modules/PlayerReply.h"

namespace wz3::sim {

namespace {

constexpr int32_t kModule = 34;
constexpr int32_t kWarehouse = 21;
constexpr int32_t kBeastCage = 30;
constexpr int32_t kNotInCorps = -1;

std::string BeastCage() {
    Json::Value content(Json::objectValue);
    content["boss"]["currentHp"] = 0;
    content["boss"]["maximunHp"] = 500000;
    content["boss"]["startTime"] = 0;
    content["state"]["name"] = "CLOSE";
    content["state"]["ordinal"] = 1;
    for (int star = 1; star <= 3; ++star) content["starMap"][std::to_string(star)] = star;
    return ContentReply(content);
}

}  // namespace

void RegisterCorpsModule(SimWorld& world) {
    world.modules().Register(kModule, [&world](const SimRequest& request, SimReplier& replier) {
        if (request.action != kWarehouse && request.action != kBeastCage) return;
        AnswerPlayer(world, request, replier, [&request](const SimAccount& self) {
            if (self.player.corpsName.empty()) return CodeReply(kNotInCorps);
            if (request.action == kBeastCage) return BeastCage();
            Json::Value content(Json::objectValue);
            content["articles"] = Json::Value(Json::arrayValue);
            return ContentReply(content);
        });
    });
}

}  // namespace wz3::sim
