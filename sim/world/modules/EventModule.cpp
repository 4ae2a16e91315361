// Module 39: event activities (精彩活动). "39_30" with the activity id as body
// answers the state of the lucky house (activity 9057): nine cards, none
// bought, one free turn, the last refresh an hour ago; any other activity is
// closed: {"code":-1}.

#include "protocol/Json.h"
#include "world/SimWorld.h"
#include "world/modules/Modules.h"
#include "world/modules/PlayerReply.h"

namespace wz3::sim {

namespace {

constexpr int32_t kModule = 39;
constexpr int32_t kActivityState = 30;
constexpr int32_t kLuckyHouse = 9057;
constexpr int32_t kClosed = -1;
constexpr int kCards = 9;
constexpr int64_t kHourMs = 3600000;

}  // namespace

void RegisterEventModule(SimWorld& world) {
    world.modules().Register(kModule, [&world](const SimRequest& request, SimReplier& replier) {
        if (request.action != kActivityState) return;
        AnswerPlayer(world, request, replier, [&world, &request](const SimAccount&) {
            if (AsInt(ParseJson(request.body)) != kLuckyHouse) return CodeReply(kClosed);
            Json::Value content(Json::objectValue);
            content["activityId"] = kLuckyHouse;
            Json::Value cards(Json::arrayValue);
            for (int i = 0; i < kCards; ++i) {
                Json::Value card(Json::objectValue);
                card["id"] = i + 1;
                card["bought"] = false;
                cards.append(card);
            }
            content["total"] = cards;
            content["freeTurnTime"] = 1;
            content["beginState"] = false;
            content["remainTime"] = 0;
            content["lastFreshTime"]["time"] = Json::Int64(world.clock().NowMs() - kHourMs);
            return ContentReply(content);
        });
    });
}

}  // namespace wz3::sim
