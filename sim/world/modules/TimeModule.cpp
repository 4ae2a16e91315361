// Module 0: the server time. "0_2" is answered with {"time": server ms}; the
// push "0_-1" carries the server time in ms as decimal text. "0_3", which the
// client sends once right after its login, is acknowledged with {"code":0}.

#include <json/value.h>

#include "protocol/Json.h"
#include "world/SimWorld.h"
#include "world/modules/Modules.h"
#include "world/modules/TimeModule.h"

namespace wz3::sim {

namespace {
constexpr int32_t kModule = 0;
constexpr int32_t kTimeRequest = 2;
constexpr int32_t kAfterLogin = 3;
}  // namespace

std::string TimeReplyBody(int64_t serverMs) {
    Json::Value body(Json::objectValue);
    body["time"] = Json::Int64(serverMs);
    return JsonCompact(body);
}

WireMessage TimePush(int64_t serverMs) {
    return WireMessage{0, 0.0, -1, kModule, std::to_string(serverMs)};
}

void RegisterTimeModule(SimWorld& world) {
    world.modules().Register(kModule, [&world](const SimRequest& request, SimReplier& replier) {
        if (request.action == kTimeRequest) replier.Reply(TimeReplyBody(world.clock().NowMs()));
        if (request.action == kAfterLogin) replier.Reply(R"({"code":0})");
    });
}

}  // namespace wz3::sim
