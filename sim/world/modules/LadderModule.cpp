// Module 49: the dragon hall ladder (决战龙殿).
//   "49_11" -> the ladder's daily state:
//   {"code":0,"content":{"rank","rewardTimes","challengeTimes"}} "49_1"  -> the ladder:
//   {"code":0,"content":{"rank","challengeTimes","durability",
//              "nextChallengeTime","challengeList":[ranking entries of the server]}}
// The ladder ranks the server's characters by fight power.

#include "protocol/Json.h"
#include "world/SimWorld.h"
#include "world/modules/Modules.h"
#include "world/modules/PlayerReply.h"

namespace wz3::sim {

namespace {

constexpr int32_t kModule = 49;
constexpr int32_t kLadder = 1;
constexpr int32_t kDailyState = 11;
constexpr int kChallengesPerDay = 5;

int RankOf(const std::vector<SimAccount>& ranked, const SimAccount& self) {
    for (size_t i = 0; i < ranked.size(); ++i) {
        if (ranked[i].AccountText() == self.AccountText()) return int(i) + 1;
    }
    return 0;
}

}  // namespace

void RegisterLadderModule(SimWorld& world) {
    world.modules().Register(kModule, [&world](const SimRequest& request, SimReplier& replier) {
        if (request.action != kLadder && request.action != kDailyState) return;
        AnswerPlayer(world, request, replier, [&world, &request](const SimAccount& self) {
            const std::vector<SimAccount> ranked = ServerRanking(world, self.server);
            Json::Value content(Json::objectValue);
            content["rank"] = RankOf(ranked, self);
            content["challengeTimes"] = kChallengesPerDay;
            if (request.action == kDailyState) {
                content["rewardTimes"] = 1;
                return ContentReply(content);
            }
            content["durability"] = 100;
            content["nextChallengeTime"] = 0;
            Json::Value list(Json::arrayValue);
            for (size_t i = 0; i < ranked.size(); ++i) {
                if (ranked[i].AccountText() != self.AccountText())
                    list.append(RankEntry(ranked[i], int(i) + 1));
            }
            content["challengeList"] = list;
            return ContentReply(content);
        });
    });
}

}  // namespace wz3::sim
